// A film whose load does not settle for a long time: an MPEG transport
// stream whose program table names a stream that never comes, followed by
// 4 GB of nothing (a sparse file). The demuxer searches it for packets.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace orv::testing {

inline bool WriteStallingStream(const QString& path) {
  constexpr unsigned char kProgramTable[] = {0x47, 0x40, 0x00, 0x10, 0x00, 0x00, 0xB0,
                                             0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00,
                                             0x01, 0xE1, 0x00, 0xE8, 0xF9, 0x5E, 0x7D};
  QByteArray table(reinterpret_cast<const char*>(kProgramTable), sizeof kProgramTable);
  table.append(188 - table.size(), '\xff');
  // Empty packets after it, so that the file is found to be a transport stream.
  QByteArray empty(188, '\0');
  empty[0] = 0x47;
  empty[1] = 0x1F;
  empty[2] = char(0xFF);
  empty[3] = 0x10;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  for (int i = 0; i < 4; ++i) f.write(table + empty.repeated(50));
  return f.resize(qint64(4) << 30);
}

}  // namespace orv::testing
