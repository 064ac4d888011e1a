// Exception types of the component framework. Engine operations catch these
// (and std::exception) at the level of each long operation and report them as text.
#pragma once

#include <stdexcept>
#include <string>

namespace xds::rtl {

// Root of every exception the framework raises; what() is the user-facing text.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
  const std::string Message() const { return what(); }
};

class EConvertError : public Exception { using Exception::Exception; };
class EListError : public Exception { using Exception::Exception; };
class EStringListError : public EListError { using EListError::EListError; };
class EStreamError : public Exception { using Exception::Exception; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EInvalidOperation : public Exception { using Exception::Exception; };
class EComponentError : public Exception { using Exception::Exception; };
// Silent exception: ends an operation without a message.
class EAbort : public Exception { using Exception::Exception; };

}  // namespace xds::rtl
