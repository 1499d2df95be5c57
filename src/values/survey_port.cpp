/*
 * Switches quiet mode back only if this guard switched it on, so a nested guard leaves it alone.
 */
#include "values/survey_port.h"

namespace qm {

QuietCriticalErrors::QuietCriticalErrors(SurveyPort& port, int dosMajor) : port_(port) {
  if (dosMajor < 10 && !port_.CriticalErrorsQuiet()) {
    port_.SetCriticalErrorsQuiet(true);
    switched_ = true;
  }
}

QuietCriticalErrors::~QuietCriticalErrors() {
  if (switched_) port_.SetCriticalErrorsQuiet(false);
}

}  // namespace qm
