// Byte streams of the component framework (see Streams.h): the stream base,
// the file stream and the memory stream.
#include "platform/rtl/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/rtl/Exceptions.h"

namespace xds::rtl {

// The size comes from seeking to the end, so the position is noted first and restored afterwards;
// callers can ask mid-read without losing their place.
std::int64_t TStream::GetSize() {
  std::int64_t pos = Seek(0, soCurrent);
  std::int64_t size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

// All or nothing for the caller: a short Read becomes EReadError, though the bytes that did arrive
// are already consumed. A zero Count never reaches Read.
void TStream::ReadBuffer(void* Buffer, std::int64_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, std::int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& Source, std::int64_t Count) {
  // Zero means the whole source, from its start wherever it stood; any other Count copies from the
  // source's current position.
  if (Count == 0) {
    Source.SetPosition(0);
    Count = Source.GetSize();
  }
  std::vector<char> buf(64 * 1024);
  std::int64_t left = Count;
  while (left > 0) {
    // 150000 bytes go as 65536, 65536 and 18928. An error part-way leaves the earlier chunks
    // written.
    std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(buf.size()));
    Source.ReadBuffer(buf.data(), n);
    WriteBuffer(buf.data(), n);
    left -= n;
  }
  return Count;
}

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName) {
  // Only fmCreate makes a missing file, and it empties an existing one; both other modes need the
  // file to exist.
  const char* m = Mode == fmOpenRead ? "rb" : Mode == fmCreate ? "w+b" : "r+b";
  FFile = std::fopen(FileName.c_str(), m);
  if (FFile == nullptr) {
    // Taken before the message strings are built, as later library calls may change errno.
    std::string reason = std::strerror(errno);
    if (Mode == fmCreate) throw EFCreateError("Cannot create file \"" + FileName + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + FileName + "\". " + reason);
  }
}

TFileStream::~TFileStream() {
  if (FFile != nullptr) std::fclose(FFile);
}

std::int64_t TFileStream::Read(void* Buffer, std::int64_t Count) {
  return static_cast<std::int64_t>(std::fread(Buffer, 1, static_cast<size_t>(Count), FFile));
}

std::int64_t TFileStream::Write(const void* Buffer, std::int64_t Count) {
  return static_cast<std::int64_t>(std::fwrite(Buffer, 1, static_cast<size_t>(Count), FFile));
}

std::int64_t TFileStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  int whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  if (std::fseek(FFile, static_cast<long>(Offset), whence) != 0) return -1;
  return static_cast<std::int64_t>(std::ftell(FFile));
}

std::int64_t TMemoryStream::Read(void* Buffer, std::int64_t Count) {
  std::int64_t avail = GetSize() - FPos;
  // Seek may leave FPos beyond the end, making avail negative; the clamp turns that into a read of
  // 0 bytes. With 10 bytes, FPos 8 and Count 5, n is 2.
  std::int64_t n = std::max<std::int64_t>(0, std::min(Count, avail));
  if (n > 0) std::memcpy(Buffer, FData.data() + FPos, static_cast<size_t>(n));
  FPos += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* Buffer, std::int64_t Count) {
  if (Count <= 0) return 0;
  // Grows only when the write passes the end; overwriting inside never shortens the data.
  if (FPos + Count > GetSize()) FData.resize(static_cast<size_t>(FPos + Count));
  std::memcpy(FData.data() + FPos, Buffer, static_cast<size_t>(Count));
  FPos += Count;
  return Count;
}

std::int64_t TMemoryStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  std::int64_t base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPos : GetSize();
  // Clamped at the start only; a position past the end is kept, and the next Write grows the data
  // to reach it.
  FPos = std::max<std::int64_t>(0, base + Offset);
  return FPos;
}

void TMemoryStream::SetSize(std::int64_t NewSize) {
  FData.resize(static_cast<size_t>(std::max<std::int64_t>(0, NewSize)));
  // Shrinking pulls the position back to the new end; growing leaves it alone.
  FPos = std::min(FPos, GetSize());
}

void TMemoryStream::Clear() {
  FData.clear();
  FPos = 0;
}

// Replaces the contents with the whole source, whatever its position, and rewinds this stream for
// reading.
void TMemoryStream::LoadFromStream(TStream& Source) {
  Source.SetPosition(0);
  std::int64_t n = Source.GetSize();
  FData.resize(static_cast<size_t>(n));
  Source.ReadBuffer(FData.data(), n);
  FPos = 0;
}

// Writes everything regardless of FPos, which stays put.
void TMemoryStream::SaveToStream(TStream& Dest) const {
  Dest.WriteBuffer(FData.data(), static_cast<std::int64_t>(FData.size()));
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TFileStream f(FileName, fmOpenRead);
  LoadFromStream(f);
}

void TMemoryStream::SaveToFile(const std::string& FileName) const {
  TFileStream f(FileName, fmCreate);
  SaveToStream(f);
}

}  // namespace xds::rtl
