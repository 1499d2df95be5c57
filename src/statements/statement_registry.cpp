/*
 * Fills the dispatch table by handing the same table to one registration function after another,
 * one for each statement family. A family such as the target statements binds its own opcodes to
 * its handlers, so no opcode appears here. A new family needs its header and its call added here;
 * without the call its statements would not get their handlers from this function.
 */
#include "statements/statement_registry.h"

#include "statements/beep_delay.h"
#include "statements/boot_file_statements.h"
#include "statements/builtin_assignments.h"
#include "statements/control_flow.h"
#include "statements/copy_files_statements.h"
#include "statements/copy_statements.h"
#include "statements/counters.h"
#include "statements/dialog_statement.h"
#include "statements/file_statements.h"
#include "statements/media_statements.h"
#include "statements/menu_statement.h"
#include "statements/message_statements.h"
#include "statements/program_statements.h"
#include "statements/prompt_statements.h"
#include "statements/queue_statements.h"
#include "statements/settings_statements.h"
#include "statements/target_statements.h"
#include "statements/text_file_statements.h"
#include "statements/text_line_statements.h"
#include "statements/variable_statements.h"

namespace qm {

// The calls add to the caller's table in place, so nothing is returned and no state is kept here
// between calls.
void RegisterStatements(StatementTable& table) {
  RegisterVariableStatements(table);
  RegisterMessageStatements(table);
  RegisterPromptStatements(table);
  RegisterMenuStatements(table);
  RegisterDialogStatements(table);
  RegisterSettingsStatements(table);
  RegisterTextLineStatements(table);
  RegisterBeepDelayStatements(table);
  RegisterCounterStatements(table);
  RegisterBuiltInAssignmentStatements(table);
  RegisterControlFlowStatements(table);
  RegisterQueueStatements(table);
  RegisterCopyStatements(table);
  RegisterCopyFilesStatements(table);
  RegisterMediaStatements(table);
  RegisterTargetStatements(table);
  RegisterFileStatements(table);
  RegisterBootFileStatements(table);
  RegisterTextFileStatements(table);
  RegisterProgramStatements(table);
}

}  // namespace qm
