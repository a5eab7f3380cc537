// Runs the media tests inside a QApplication on the offscreen platform, with
// the sound going to GStreamer's silent fallback sink.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // With every real audio sink ranked out, autoaudiosink plays into a clocked
  // fake sink: the tests are silent and do not depend on a sound card.
  if (qEnvironmentVariableIsEmpty("GST_PLUGIN_FEATURE_RANK"))
    qputenv("GST_PLUGIN_FEATURE_RANK",
            "pulsesink:NONE,alsasink:NONE,oss4sink:NONE,osssink:NONE,jackaudiosink:NONE,openalsink:"
            "NONE,"
            "pipewiresink:NONE");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
