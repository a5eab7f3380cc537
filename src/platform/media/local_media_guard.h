// What the media libraries may do with a file a show set holds: read it
// from the disk, nothing else. One guard for the whole process, over every
// GStreamer pipeline in it (Qt Multimedia's players, the probe, the export's
// decoders).
#pragma once

#include <cstdint>

namespace orv::media {

// The largest picture a film may have, in pixels: the bound pictures have.
inline constexpr int64_t kMaxFilmPixels = int64_t{1} << 27;

// Initialises GStreamer if need be and, once per process, takes out of its
// registry every element that reaches the network or follows a name a file
// holds (network sources, adaptive-streaming and SDP demuxers, RTP/RTSP
// elements, GIO), and refuses, before any picture is decoded, every stream
// whose pictures exceed kMaxFilmPixels: the pipeline fails with an error that
// gives the size. Call it before any pipeline is built; calling it again does
// nothing.
void InstallLocalMediaGuard();

}  // namespace orv::media
