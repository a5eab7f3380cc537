// The input of the media fuzz programs, as a file the decoders can open.
//
// Byte 0 chooses how the rest becomes the file: 0 takes it as it is (the
// seeds are real files behind a zero byte); any other value puts the start
// of a real container or stream before it, so that mutated bytes reach the
// demuxer and decoder of that kind instead of stopping at type finding.
//
// The media libraries are not instrumented for coverage, so the fuzzer is
// nearly blind inside them; the headers do the work its guidance would.
#pragma once

#include <gst/gst.h>

#include "export/gst_support.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

// Leak reports that are not ours: GStreamer and GLib keep their type
// classes, registry and thread pools for the life of the process, and some
// of FFmpeg's decoders leak on damaged streams.
#define ORV_FUZZ_MEDIA_LEAKS                                                      \
  "leak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgst\nleak:libavutil.so\n" \
  "leak:libavcodec.so\nleak:libavformat.so\n"

namespace orv::fuzz {

// The Ogg page checksum (CRC-32, polynomial 0x04C11DB7, not reflected).
inline uint32_t OggCrc(std::string_view page) {
  uint32_t crc = 0;
  for (unsigned char c : page) {
    crc ^= uint32_t{c} << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// The first page of an Ogg Vorbis stream: its identification header, 44.1 kHz stereo.
inline std::string OggVorbisStart() {
  std::string packet("\x01vorbis", 7);
  packet += std::string(4, '\0');            // version
  packet += '\x02';                          // channels
  packet += std::string("\x44\xAC\0\0", 4);  // rate
  packet += std::string(4, '\0');            // highest bit rate
  packet += std::string("\0\xEE\x02\0", 4);  // nominal bit rate
  packet += std::string(4, '\0');            // lowest bit rate
  packet += std::string("\xB8\x01", 2);      // block sizes 256 and 2048, framing bit
  std::string page("OggS\0\x02", 6);
  page += std::string(8, '\0');          // granule position
  page += std::string("\x01\0\0\0", 4);  // stream serial number
  page += std::string(4, '\0');          // page sequence number
  page += std::string(4, '\0');          // checksum, filled in below
  page += '\x01';                        // one segment
  page += static_cast<char>(packet.size());
  page += packet;
  const uint32_t crc = OggCrc(page);
  for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<char>(crc >> (8 * i));
  return page;
}

// Starts of real files, one per container kind the show's media come in.
inline const std::array<std::string, 9>& Headers() {
  using namespace std::string_literals;
  static const std::array<std::string, 9> headers = {
      // WAV, PCM 16 bits stereo 44.1 kHz, data chunk open-ended.
      "RIFF\xFF\xFF\xFF\x7FWAVEfmt \x10\0\0\0\x01\0\x02\0\x44\xAC\0\0\x10\xB1\x02\0\x04\0\x10\0"
      "data\xFF\xFF\xFF\x7F"s,
      // FLAC: the marker and a last STREAMINFO block, 44.1 kHz stereo 16 bits.
      "fLaC\x80\0\0\x22\x10\0\x10\0\0\0\0\0\0\0\x0A\xC4\x42\xF0\0\0\0\0"s + std::string(16, '\0'),
      OggVorbisStart(),
      // MP3: an empty ID3v2 tag, then an MPEG-1 layer III frame header,
      // 128 kbit/s 44.1 kHz stereo.
      "ID3\x04\0\0\0\0\0\0\xFF\xFB\x90\x64"s,
      // AVI: RIFF and the start of the header list (main header follows).
      "RIFF\xFF\xFF\xFF\x7F"
      "AVI LIST\xFF\xFF\0\0hdrlavih\x38\0\0\0"s,
      // MP4: a file-type box, the boxes follow.
      "\0\0\0\x18"
      "ftypisom\0\0\x02\0isommp41"s,
      // MPEG program stream: an MPEG-2 pack header (type finding wants
      // several packs; the seeds hold the start of a real stream).
      "\0\0\x01\xBA\x44\0\x04\0\x04\x01\x01\x89\xC3\xF8"s,
      // ASF: the header object's identifier, size and object count.
      "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\0\xAA\0\x62\xCE\x6C\xFF\xFF\0\0\0\0\0\0\x06\0\0\0\x01\x02"s,
      // QuickTime: a movie box, its header box follows.
      "\0\0\xFF\xFFmoov\0\0\0\x6Cmvhd"s,
  };
  return headers;
}

// The folder of this process's input files: memory-backed where there is one.
inline const std::string& Folder() {
  static const std::string folder = [] {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(base) + "/orv_media_fuzz_" + std::to_string(getpid());
  }();
  return folder;
}

// Writes the input as the file `name` in Folder() and gives its path; empty
// when it cannot be written.
inline std::string SpillInput(const uint8_t* data, size_t size, const char* name) {
  static const bool made = [] {
    const std::string& folder = Folder();
    if (mkdir(folder.c_str(), 0700) != 0 && access(folder.c_str(), W_OK) != 0) return false;
    std::atexit([] {
      (void)std::remove((Folder() + "/sound").c_str());
      (void)std::remove((Folder() + "/film").c_str());
      (void)rmdir(Folder().c_str());
    });
    return true;
  }();
  if (!made || size == 0) return {};
  const std::string path = Folder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return {};
  bool ok = true;
  if (data[0] != 0) {
    const std::string& header = Headers()[(data[0] - 1) % Headers().size()];
    ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
  }
  if (size > 1) ok = ok && std::fwrite(data + 1, 1, size - 1, f) == size - 1;
  return std::fclose(f) == 0 && ok ? path : std::string();
}

// GStreamer as the program has it: the media guard keeps every pipeline to
// local files (a fuzzed file may become a playlist or manifest naming hosts)
// and leaves out the decoders that crash inside their own libraries.
inline void InitLocalGstreamer() { orv::video::EnsureGstreamer(); }

// What both media targets set up once: GStreamer as above, and a short cap
// on the decoders' waits. A small file starts decoding within milliseconds;
// a stalled pipeline would otherwise hold each input for the decoders' full
// bound. An input that is merely slow to start is refused, which costs only
// coverage.
inline void InitMediaFuzzing() {
  InitLocalGstreamer();
  orv::video::CapDecoderWaits(25'000'000);
}

}  // namespace orv::fuzz
