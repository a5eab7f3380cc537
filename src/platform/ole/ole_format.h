// Layout of an OLE object as FoxPro keeps it in a general (G) field.
//
// The memo block of a general field holds, in this order:
//
//   - FoxPro's object header (all little-endian):
//        u16 signature          0x1C15
//        u16 header_size        bytes from the start to the OLE 1.0 stream
//        u32 object_type        1 linked, 2 embedded
//        u16 name_size          object name, NUL included ("Bitmap Image")
//        u16 class_size         class name, NUL included ("Paint.Picture")
//        u16 name_offset        from the start of the header
//        u16 class_offset       from the start of the header
//        i16 extent_x, extent_y picture extent (-1 when unknown)
//        ... name and class strings
//   - an OLE 1.0 object stream:
//        ObjectHeader: u32 ole_version (0x0501), u32 format_id, class name
//        embedded (format 2): topic name, item name, u32 native_size, native data
//        linked (format 1):   topic name, item name, network name,
//                             u32 reserved, u32 link_update_option
//        static (format 5):   a presentation object (below) without its header
//      then, for embedded and linked objects, one presentation object:
//        u32 ole_version, u32 format_id (0: none, 5: standard), class name
//        ("METAFILEPICT", "DIB", "BITMAP", "ENHMETAFILE"), i32 width, i32 height
//        (HIMETRIC), u32 data_size, data. METAFILEPICT data begins with the
//        8-byte METAFILEPICT16 (mm, x_ext, y_ext, handle) before the metafile.
//   - a 4-byte trailer FoxPro adds after the stream.
//
// A length-prefixed string is a u32 byte count (NUL included; 0 for none)
// followed by the bytes.
//
// Native data that begins with D0 CF 11 E0 is an OLE 2 storage (compound_file.h):
// its "\x01Ole10Native" stream (u32 size, then data as above), or its
// "\x02OlePres000" presentation stream, or an image "CONTENTS" stream is shown.
//
// Native data of the classes shown without their program:
//   "PBrush", "Paint.Picture": a Windows bitmap file ("BM") or a bare DIB.
//   "Package" (the Object Packager):
//        u16 signature (2), label (NUL-terminated), source path (NUL-terminated),
//        u16 reserved, u16 kind (3 embedded file, 1 link), u32 temp_path_size,
//        temp path (NUL included), u32 data_size, the file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv::ole::format {

inline constexpr uint16_t kFoxHeaderSignature = 0x1C15;
inline constexpr size_t kFoxHeaderFixedSize = 20;  // up to the name and class strings

inline constexpr uint32_t kOle1Version = 0x00000501;
inline constexpr uint32_t kFormatNone = 0;
inline constexpr uint32_t kFormatLinked = 1;
inline constexpr uint32_t kFormatEmbedded = 2;
inline constexpr uint32_t kFormatStatic = 5;  // also: a standard presentation object

// Upper bound of any length-prefixed name; longer ones mean a corrupt stream.
inline constexpr uint32_t kMaxNameSize = 4096;

inline constexpr uint16_t kPackageSignature = 2;
inline constexpr uint16_t kPackageEmbeddedFile = 3;

// Windows bitmap file header ("BM", u32 file size, u32 reserved, u32 bits offset).
inline constexpr size_t kBitmapFileHeaderSize = 14;
// BITMAPCOREHEADER is 12 bytes, BITMAPINFOHEADER 40, the later ones up to 124.
inline constexpr uint32_t kBitmapCoreHeaderSize = 12;
inline constexpr uint32_t kBitmapInfoHeaderSize = 40;
inline constexpr uint32_t kMaxBitmapHeaderSize = 124;
inline constexpr size_t kMetafilePictHeaderSize = 8;

// Clipboard formats of OLE 2 presentation streams.
inline constexpr uint32_t kClipboardMetafilePict = 3;  // data: a Windows metafile
inline constexpr uint32_t kClipboardDib = 8;
inline constexpr uint32_t kClipboardEnhMetafile = 14;

// Windows metafile records that carry a DIB, by record function.
inline constexpr uint16_t kWmfDibBitBlt = 0x0940;
inline constexpr uint16_t kWmfDibStretchBlt = 0x0B41;
inline constexpr uint16_t kWmfSetDibToDev = 0x0D33;
inline constexpr uint16_t kWmfStretchDib = 0x0F43;
inline constexpr uint16_t kWmfEof = 0x0000;
// Enhanced metafile records that carry a DIB (offsets into the record follow the record type).
inline constexpr uint32_t kEmfHeader = 1;
inline constexpr uint32_t kEmfEof = 14;
inline constexpr uint32_t kEmfBitBlt = 76;
inline constexpr uint32_t kEmfStretchBlt = 77;
inline constexpr uint32_t kEmfSetDiBitsToDevice = 80;
inline constexpr uint32_t kEmfStretchDiBits = 81;

}  // namespace orv::ole::format
