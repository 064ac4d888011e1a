// The ADO components in one include: connection strings, the connection and
// the data sets (query, schema rowsets), written over unixODBC.
#pragma once

#include "platform/ado/ADOConnStr.h"
#include "platform/ado/ADOConnection.h"
#include "platform/ado/ADODataSet.h"
