#pragma once

// Entry header for the date text conversion: TDateHelper::ConvertDate and the
// operations built on it live in TDateHelper (date_helper.h); the payee
// cleaner that strips dates is in payee_cleaner.h.

#include "statements/text/date_helper.h"
#include "statements/text/payee_cleaner.h"
