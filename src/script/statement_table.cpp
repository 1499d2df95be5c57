/*
 * Keeps one handler per opcode and answers two questions about an opcode: whether its statement
 * expands its own arguments and whether it acts at run time.
 */
#include "script/statement_table.h"

namespace qm {

void StatementTable::Register(int opcode, StatementHandler handler) {
  // An opcode outside 0 to kSize - 1 is dropped silently; registering one twice keeps the later
  // handler.
  if (opcode >= 0 && opcode < kSize) handlers_[static_cast<std::size_t>(opcode)] = handler;
}

StatementHandler StatementTable::Handler(int opcode) const {
  if (opcode < 0 || opcode >= kSize) return nullptr;
  return handlers_[static_cast<std::size_t>(opcode)];
}

bool ExpandsOwnArguments(int opcode) {
  switch (opcode) {
    case op::kDecrementNumber:
    case op::kDecrementString:
    case op::kDecryptString:
    case op::kDialog:
    case op::kEncryptString:
    case op::kIf:
    case op::kIncrementNumber:
    case op::kIncrementString:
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
