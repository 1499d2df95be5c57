#include "prompts_test_support.h"
