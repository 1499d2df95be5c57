// The statements around the copy engine: OpenCopyWindow and CloseCopyWindow
// for the plain copies, SetReplacementInquiry, Logging, SetCurrentMediaTo.
#pragma once

#include "script/statement_table.h"

namespace qm {

class Installer;

void OpenCopyWindowStatement(Installer& installer);
void CloseCopyWindowStatement(Installer& installer);
void SetReplacementInquiryStatement(Installer& installer);
void LoggingStatement(Installer& installer);
void SetCurrentMediaToStatement(Installer& installer);

void RegisterCopyStatements(StatementTable& table);

}  // namespace qm
