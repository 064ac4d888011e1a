// The data-set layer in one include: field kinds and values, fields,
// parameters, the parameter scanner, statement text and the data-set
// component.
#pragma once

#include "platform/db/DBTypes.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/db/ParamScan.h"
#include "platform/db/Params.h"
#include "platform/db/SQLStrings.h"
