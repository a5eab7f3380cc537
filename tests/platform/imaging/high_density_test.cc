// The surface on a 200 % screen: geometry in logical pixels, pictures decoded
// and painted in device pixels. The scale factor is fixed when the application
// starts, so the check runs in a child process of this test program.
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/imaging/image_surface.h"
#include "test_images.h"

namespace orv::imaging {
namespace {

constexpr char kChildVariable[] = "ORV_IMAGING_HIGH_DENSITY_CHILD";

TEST(HighDensity, RunsInAChildAtTwoHundredPercent) {
  if (qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP() << "this is the child";
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildVariable, "1");
  env.insert("QT_SCALE_FACTOR", "2");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=HighDensity.Child*"});
  ASSERT_TRUE(child.waitForFinished(60000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

TEST(HighDensity, ChildPaintsDevicePixels) {
  if (!qEnvironmentVariableIsSet(kChildVariable)) GTEST_SKIP() << "runs only in the child";
  QTemporaryDir dir;
  // Fine detail: one-pixel stripes that doubling would smear.
  QImage stripes(400, 200, QImage::Format_RGB32);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 400; ++x)
      stripes.setPixel(x, y, (x % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  const QString file = testing::Save(dir.path(), "stripes.png", stripes, "PNG");

  ImageDecoder decoder;
  ImageSurface surface(nullptr, &decoder);
  surface.SetPaintEffect(kEffectNone);
  surface.setGeometry(0, 0, 200, 100);  // logical: the picture's own pixels fill it at 200 %
  surface.show();
  ASSERT_DOUBLE_EQ(surface.devicePixelRatioF(), 2.0);
  surface.GetFileInfo(file);
  surface.Load(file);
  surface.ForceRepaint();
  decoder.WaitForIdle();
  const QImage frame = surface.PresentedFrame();
  ASSERT_EQ(frame.size(), QSize(400, 200));
  // Each stored column reaches the screen as it is: black, white, black ...
  for (int x = 100; x < 110; ++x) EXPECT_EQ(qRed(frame.pixel(x, 50)), x % 2 ? 255 : 0) << x;
  // The mark is placed in logical pixels: 10 logical = 20 device pixels.
  surface.SetRubberBandRect(10, 10, 50, 40);
  surface.SetRubberBandVisible(true);
  const QImage marked = surface.RenderCurrent();
  ASSERT_EQ(marked.size(), QSize(400, 200));
  auto changed = [&](int x) {
    int n = 0;
    for (int y = 30; y < 90; ++y) n += marked.pixel(x, y) != frame.pixel(x, y);
    return n;
  };
  EXPECT_GT(changed(20) + changed(21), 30) << "left side at device x 20";
  EXPECT_EQ(changed(18), 0);
  EXPECT_EQ(changed(24), 0) << "inside stays the picture";
  EXPECT_EQ(changed(40), 0);
}

}  // namespace
}  // namespace orv::imaging
