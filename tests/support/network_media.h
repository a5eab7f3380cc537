// Media files that name places on the network (a streaming playlist, a
// manifest, a session description, a QuickTime reference movie), and a
// listener on the loopback interface that counts whoever reaches it: the
// tests check that nothing a show set holds makes the program connect.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace orv::testing {

// Listens on 127.0.0.1: TCP on port(), UDP on port() + 1 and port() + 3
// (where a session description's control reports go).
class LoopbackListener {
 public:
  LoopbackListener() {
    for (uint16_t port = 47000 + static_cast<uint16_t>(getpid() % 500) * 4; port < 64000;
         port += 4) {
      if (Open(port)) break;
      Close();
    }
    if (tcp_ >= 0) thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    Close();
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  bool ok() const { return tcp_ >= 0; }
  uint16_t port() const { return port_; }
  // Connections accepted and datagrams received so far.
  int reached() const { return reached_; }
  // The first bytes of the first request, to say what came.
  std::string first_request() const { return reached_ > 0 && first_done_ ? first_ : std::string(); }

 private:
  bool Open(uint16_t port) {
    port_ = port;
    tcp_ = Bound(SOCK_STREAM, port);
    if (tcp_ < 0 || listen(tcp_, 16) != 0) return false;
    for (uint16_t p : {uint16_t(port + 1), uint16_t(port + 3)}) {
      const int u = Bound(SOCK_DGRAM, p);
      if (u < 0) return false;
      udp_.push_back(u);
    }
    return true;
  }
  static int Bound(int type, uint16_t port) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  void Close() {
    if (tcp_ >= 0) close(tcp_);
    for (int u : udp_) close(u);
    tcp_ = -1;
    udp_.clear();
  }
  void Serve() {
    while (!stop_) {
      std::vector<pollfd> fds{{tcp_, POLLIN, 0}};
      for (int u : udp_) fds.push_back({u, POLLIN, 0});
      if (poll(fds.data(), fds.size(), 50) <= 0) continue;
      for (const pollfd& p : fds) {
        if ((p.revents & POLLIN) == 0) continue;
        char buffer[512];
        if (p.fd == tcp_) {
          const int c = accept(tcp_, nullptr, nullptr);
          if (c < 0) continue;
          pollfd in{c, POLLIN, 0};
          const ssize_t n = poll(&in, 1, 300) > 0 ? recv(c, buffer, sizeof buffer, 0) : 0;
          Note(buffer, n);
          close(c);
        } else {
          Note(buffer, recv(p.fd, buffer, sizeof buffer, 0));
        }
      }
    }
  }
  void Note(const char* bytes, ssize_t n) {
    if (reached_ == 0 && n > 0) {
      first_.assign(bytes, static_cast<size_t>(std::min<ssize_t>(n, 80)));
      first_done_ = true;
    }
    ++reached_;
  }

  int tcp_ = -1;
  std::vector<int> udp_;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> reached_{0};
  std::atomic<bool> first_done_{false};
  std::string first_;
  std::thread thread_;
};

// The kinds of file that make a media library reach out, each naming the
// listener's port on 127.0.0.1.
struct NetworkMedium {
  const char* kind;
  std::string (*make)(uint16_t port);
  bool kind_in_reason;  // the refusal names the kind
};

inline std::string Host(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

inline std::string HlsPlaylist(uint16_t port) {
  return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXTINF:10.0,\nhttp://" +
         Host(port) + "/seg0.ts\n#EXTINF:10.0,\nhttp://" + Host(port) +
         "/seg1.ts\n#EXT-X-ENDLIST\n";
}

inline std::string DashManifest(uint16_t port) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT10S\" minBufferTime=\"PT1S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
         "  <BaseURL>http://" +
         Host(port) +
         "/</BaseURL>\n"
         "  <Period>\n"
         "    <AdaptationSet mimeType=\"video/mp4\" segmentAlignment=\"true\">\n"
         "      <Representation id=\"v\" bandwidth=\"100000\" width=\"320\" height=\"240\" "
         "codecs=\"avc1.42c01e\">\n"
         "        <BaseURL>v.mp4</BaseURL>\n"
         "        <SegmentBase indexRange=\"0-500\"><Initialization range=\"0-400\"/>"
         "</SegmentBase>\n"
         "      </Representation>\n"
         "    </AdaptationSet>\n"
         "  </Period>\n"
         "</MPD>\n";
}

// An RTP session from 127.0.0.1: a receiver listens on the stream's port
// (port + 2, left free) and sends its reports to the next one (the listener's).
inline std::string SdpSession(uint16_t port) {
  return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=stream\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
         "m=video " +
         std::to_string(port + 2) +
         " RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
         "a=control:rtsp://" +
         Host(port) + "/stream\r\n";
}

// A QuickTime reference movie: its movie atom holds only a reference
// (rmra / rmda / rdrf) to a movie at a URL.
inline std::string ReferenceMovie(uint16_t port) {
  auto u32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  auto atom = [&](const char* type, const std::string& body) {
    return u32(static_cast<uint32_t>(8 + body.size())) + type + body;
  };
  std::string url = "http://" + Host(port) + "/movie.mov";
  url.push_back('\0');
  const std::string rdrf = u32(0) + "url " + u32(static_cast<uint32_t>(url.size())) + url;
  return atom("ftyp", "qt  " + u32(0) + "qt  ") +
         atom("moov", atom("rmra", atom("rmda", atom("rdrf", rdrf))));
}

inline const std::vector<NetworkMedium>& NetworkMedia() {
  static const std::vector<NetworkMedium> media = {
      {"HLS playlist", HlsPlaylist, true},
      {"DASH manifest", DashManifest, true},
      {"SDP session description", SdpSession, true},
      {"QuickTime reference movie", ReferenceMovie, false}};
  return media;
}

}  // namespace orv::testing
