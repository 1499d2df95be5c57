#include "script/statement_table.h"

namespace qm {

void StatementTable::Register(int opcode, StatementHandler handler) {
  if (opcode >= 0 && opcode < kSize) handlers_[static_cast<std::size_t>(opcode)] = handler;
}

StatementHandler StatementTable::Handler(int opcode) const {
  if (opcode < 0 || opcode >= kSize) return nullptr;
  return handlers_[static_cast<std::size_t>(opcode)];
}

bool ExpandsOwnArguments(int opcode) {
  switch (opcode) {
    case 22:   // DecrementNumber
    case 23:   // DecrementString
    case 24:   // DecryptString
    case 33:   // Dialog
    case 42:   // EncryptString
    case op::kIf:
    case 87:   // IncrementNumber
    case 88:   // IncrementString
    case op::kWhile:
      return true;
    default:
      return false;
  }
}

bool HasNoRunTimeAction(int opcode) {
  StatementOwner owner = OwnerOf(opcode);
  return owner == StatementOwner::kNoAction || owner == StatementOwner::kCompileMarker;
}

}  // namespace qm
