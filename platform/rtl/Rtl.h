// The whole component framework of platform/rtl (objects, components, lists,
// sets, streams, text, hooks, exceptions, properties) in one include.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Hooks.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/ObjectList.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Text.h"
