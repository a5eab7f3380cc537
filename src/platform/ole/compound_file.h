// Streams of a compound file (an OLE 2 structured storage), as OLE 2 objects
// keep their data inside an OLE 1.0 stream's native data.
//
// Layout (little-endian): a 512-byte header (signature D0 CF 11 E0 A1 B1 1A E1,
// u16 major version @26, u16 sector shift @30, u16 mini sector shift @32,
// u32 FAT sector count @44, u32 first directory sector @48, u32 mini stream
// cutoff @56, u32 first mini FAT sector @60, u32 mini FAT sector count @64,
// u32 first DIFAT sector @68, u32 DIFAT sector count @72, u32 DIFAT[109] @76).
// Sector n starts at (n + 1) << sector shift. The FAT chains sectors; streams
// shorter than the cutoff live in the mini stream (the root entry's chain) in
// mini sectors chained by the mini FAT. Directory entries are 128 bytes:
// UTF-16 name (64 bytes) and its byte length @64, u8 type @66 (2 stream,
// 5 root), u32 start sector @116, u64 size @120.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::ole {

struct CompoundStream {
  std::string name;  // the UTF-16 name, each unit below 0x100 kept as a byte ("\x01Ole10Native")
  std::string data;
};

inline constexpr std::string_view kCompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Reads every stream of a compound file. False when the header or the
// directory is unreadable; streams whose chains are broken are left out.
bool ReadCompoundFile(std::string_view file, std::vector<CompoundStream>* streams);

}  // namespace orv::ole
