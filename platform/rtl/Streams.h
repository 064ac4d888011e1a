// Byte streams of the component framework: the abstract TStream, a file
// stream and a memory stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/Object.h"

namespace xds::rtl {

enum TSeekOrigin : std::uint8_t { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream : public TObject {
 public:
  const char* ClassName() const override { return "TStream"; }
  // Reads up to Count bytes; returns how many were read.
  virtual std::int64_t Read(void* Buffer, std::int64_t Count) = 0;
  // Writes Count bytes; returns how many were written.
  virtual std::int64_t Write(const void* Buffer, std::int64_t Count) = 0;
  virtual std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) = 0;

  std::int64_t GetPosition() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t Pos) { Seek(Pos, soBeginning); }
  virtual std::int64_t GetSize();
  // Reads exactly Count bytes or throws EReadError "Stream read error".
  void ReadBuffer(void* Buffer, std::int64_t Count);
  // Writes exactly Count bytes or throws EWriteError "Stream write error".
  void WriteBuffer(const void* Buffer, std::int64_t Count);
  void WriteString(const std::string& S) { WriteBuffer(S.data(), static_cast<std::int64_t>(S.size())); }
  // Copies Count bytes from Source (all of it from the start when Count is 0).
  std::int64_t CopyFrom(TStream& Source, std::int64_t Count);
};

enum TFileMode : std::uint8_t { fmOpenRead = 0, fmOpenWrite = 1, fmOpenReadWrite = 2, fmCreate = 3 };

class TFileStream : public TStream {
 public:
  // Throws EFOpenError / EFCreateError with the file name and the reason.
  TFileStream(const std::string& FileName, TFileMode Mode);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  const char* ClassName() const override { return "TFileStream"; }
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
  std::FILE* FFile = nullptr;
};

class TMemoryStream : public TStream {
 public:
  const char* ClassName() const override { return "TMemoryStream"; }
  std::int64_t Read(void* Buffer, std::int64_t Count) override;
  std::int64_t Write(const void* Buffer, std::int64_t Count) override;
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t GetSize() override { return static_cast<std::int64_t>(FData.size()); }
  void SetSize(std::int64_t NewSize);
  void Clear();
  const std::vector<std::uint8_t>& Data() const { return FData; }
  std::string AsString() const { return std::string(FData.begin(), FData.end()); }
  void LoadFromStream(TStream& Source);
  void SaveToStream(TStream& Dest) const;
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName) const;

 private:
  std::vector<std::uint8_t> FData;
  std::int64_t FPos = 0;
};

}  // namespace xds::rtl
