// The InterBase client components of platform/ibx (over libfbclient) in one
// include.
#pragma once

#include "platform/ibx/IBDatabase.h"
#include "platform/ibx/IBError.h"
#include "platform/ibx/IBInfo.h"
#include "platform/ibx/IBQuery.h"
#include "platform/ibx/IBStatement.h"
