// Real connection threads against camsim: every framing, proxies, authentication and the
// reconnect schedule, end to end over loopback.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/net/AudioThread.h"
#include "core/net/VideoThread.h"
#include "support/CamSim.h"
#include "support/StreamFetch.h"
#include "support/WaitingSink.h"

namespace vexilon {
namespace {

using namespace std::chrono_literals;
constexpr int kAuto = 0, kVod = 2, kHtml = 4, kWebcam32 = 6;

class ThreadsCamSim : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    Sim = new TCamSim({"--size", "160x120", "--fps", "50", "--loop", "1"});
  }
  static void TearDownTestSuite() { delete Sim; }
  void SetUp() override { ASSERT_TRUE(Sim->Started()) << Sim->Error(); }

  static std::string Url(const std::string& target, int port = 0) {
    return "http://127.0.0.1:" + std::to_string(port ? port : Sim->Port()) + target;
  }
  TConnectConfig Config(TNetSettings settings = {}) {
    TConnectConfig config;
    config.Timeout = 2s;
    config.RetryDelay = 200ms;
    config.Settings = [settings] { return settings; };
    return config;
  }
  std::unique_ptr<TVideoThread> Video(const std::string& url, int flags, TConnectConfig config,
                                      int interval = 0, const std::string& auth = "") {
    TVideoConnect camera;
    camera.Web = url;
    camera.Flags = flags;
    camera.Interval = interval;
    camera.Auth = auth;
    return std::make_unique<TVideoThread>(camera, sink, std::move(config));
  }
  static size_t Count(const std::string& text, char c) {
    return size_t(std::count(text.begin(), text.end(), c));
  }

  static TCamSim* Sim;
  std::shared_ptr<TWaitingSink> sink = std::make_shared<TWaitingSink>();
};
TCamSim* ThreadsCamSim::Sim = nullptr;

TEST_F(ThreadsCamSim, EveryFramingDeliversWholePictures) {
  const struct {
    const char* Target;
    int Flags;
    int Interval = 0;
  } cases[] = {
      {"/push", kAuto},
      {"/push?nolength", kAuto},
      {"/push?nolength", kHtml},
      {"/tagged", kAuto},
      {"/vod", kVod},
      {"/cam32", kWebcam32},
      {"/cam32?nohead", kWebcam32},
      {"/still.jpg", kAuto, 50},  // one picture per connection
  };
  for (const auto& c : cases) {
    for (bool simpleGet : {false, true}) {
      SCOPED_TRACE(std::string(c.Target) + (simpleGet ? " simple GET" : " absolute GET"));
      sink = std::make_shared<TWaitingSink>();
      auto thread =
          Video(Url(c.Target), c.Flags | (simpleGet ? kSimpleGetFlag : 0), Config(), c.Interval);
      ASSERT_TRUE(sink->WaitFrames(3, 3s)) << sink->PageText();
      thread.reset();
      const auto frames = sink->Frames();
      for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(IsJpegOfSize(frames[i], 160, 120)) << i;
    }
  }
}

TEST_F(ThreadsCamSim, PagesAndEmbeddedSound) {
  auto pages = Video(Url("/htmlpush?fps=20"), kHtml, Config());
  ASSERT_TRUE(sink->WaitFrames(2, 3s));
  pages.reset();
  EXPECT_NE(sink->Frames()[0].find("<"), std::string::npos);

  sink = std::make_shared<TWaitingSink>();
  auto tagged = Video(Url("/tagged?sound"), kAuto, Config());
  ASSERT_TRUE(sink->WaitUntil([&] { return sink->AudioBytesLocked() >= 16000; }, 4s));
  tagged.reset();
  ASSERT_FALSE(sink->Formats().empty());
  EXPECT_EQ(sink->Formats()[0], TWaveFormat::Pcm(8000, 16, 1));
}

TEST_F(ThreadsCamSim, SeparateSoundStreams) {
  const struct {
    const char* Target;
    uint16_t Bits;
  } cases[] = {{"/sound.au?ulaw", 16}, {"/sound.au?pcm16&multipart", 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Target);
    sink = std::make_shared<TWaitingSink>();
    TAudioConnect sound;
    sound.Web = Url(c.Target);
    sound.Flags = kSeparateAudioFormat;
    auto thread = std::make_unique<TAudioThread>(sound, sink, Config());
    // 0.2 s pieces of 8000 Hz sound: 3200 bytes of PCM each.
    ASSERT_TRUE(sink->WaitUntil([&] { return sink->AudioBytesLocked() >= 6400; }, 4s));
    thread.reset();
    EXPECT_EQ(sink->Formats()[0], TWaveFormat::Pcm(8000, c.Bits, 1));
  }
}

TEST_F(ThreadsCamSim, EveryProxyModeReachesTheCamera) {
  TCamSim proxy({"--size", "64x48", "--fps", "50"});
  ASSERT_TRUE(proxy.Started()) << proxy.Error();
  for (int type : {1, 2, 3}) {
    SCOPED_TRACE(type);
    sink = std::make_shared<TWaitingSink>();
    TNetSettings settings;
    settings.Proxy = "127.0.0.1:" + std::to_string(proxy.Port());
    settings.ProxyType = type;
    auto thread = Video(Url("/push"), kSimpleGetFlag, Config(settings));
    ASSERT_TRUE(sink->WaitFrames(2, 3s)) << sink->PageText();
    thread.reset();
    // The camera's pictures, not the proxy's own.
    EXPECT_TRUE(IsJpegOfSize(sink->Frames()[1], 160, 120));
  }
}

TEST_F(ThreadsCamSim, AuthenticationFromAuthOrTheAddress) {
  auto withAuth = Video(Url("/push?auth=cam:secret"), kAuto, Config(), 0, "cam:secret");
  EXPECT_TRUE(sink->WaitFrames(2, 3s)) << sink->PageText();
  withAuth.reset();

  sink = std::make_shared<TWaitingSink>();
  auto inAddress =
      Video("http://cam:secret@127.0.0.1:" + std::to_string(Sim->Port()) + "/push?auth=cam:secret",
            kAuto, Config());
  EXPECT_TRUE(sink->WaitFrames(2, 3s)) << sink->PageText();
  inAddress.reset();

  // A wrong password is a failure status: asked again at once, the 401 head shown.
  sink = std::make_shared<TWaitingSink>();
  auto wrong = Video(Url("/push?auth=cam:secret"), kAuto, Config(), 10000, "cam:wrong");
  EXPECT_TRUE(sink->WaitUntil([&] { return Count(sink->IndicatorsLocked(), 'C') >= 3; }, 2s));
  wrong.reset();
  EXPECT_TRUE(sink->PageText().starts_with("HTTP/1.0 401")) << sink->PageText();
  // Only the server's short refusal page can have been handed on.
  for (const std::string& frame : sink->Frames()) EXPECT_FALSE(IsJpegOfSize(frame, 160, 120));
}

TEST_F(ThreadsCamSim, ReconnectsAfterACloseAndAfterAStall) {
  auto closing = Video(Url("/push?close=2"), kAuto, Config(), 100);
  ASSERT_TRUE(sink->WaitFrames(6, 3s));
  closing.reset();
  EXPECT_GE(Count(sink->Indicators(), 'C'), 3u);

  sink = std::make_shared<TWaitingSink>();
  TConnectConfig config = Config();
  config.Timeout = 400ms;
  auto stalling = Video(Url("/push?stall=2"), kAuto, config, 100);
  ASSERT_TRUE(sink->WaitFrames(4, 3s));
  stalling.reset();
  EXPECT_GE(Count(sink->Indicators(), 'C'), 2u);
}

TEST_F(ThreadsCamSim, AFailureStatusIsAskedAgainAtOnce) {
  for (const char* code : {"404", "500"}) {
    sink = std::make_shared<TWaitingSink>();
    auto thread = Video(Url(std::string("/push?status=") + code), kAuto, Config(), 10000);
    EXPECT_TRUE(sink->WaitUntil([&] { return Count(sink->IndicatorsLocked(), 'C') >= 3; }, 2s))
        << code;
    thread.reset();
    EXPECT_TRUE(sink->PageText().starts_with(std::string("HTTP/1.0 ") + code));
  }
}

TEST_F(ThreadsCamSim, BadServersAreDroppedWithAReasonAndRebuilt) {
  const struct {
    const char* Target;
    int Flags;
    const char* Reason;
  } cases[] = {
      {"/push?huge=1", kAuto, "Disconnected: the server announced a part of 4294967295 bytes"},
      {"/vod?huge=1", kVod, "Disconnected: the server announced a part of 4294967295 bytes"},
      {"/push?nolength&endless=1", kAuto, "Disconnected: the server sent more than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Target);
    sink = std::make_shared<TWaitingSink>();
    TConnectConfig config = Config();
    config.Limits.MaxBuffer = 256 << 10;  // the limit of a real viewer is far higher
    auto thread = Video(Url(c.Target), c.Flags, config, 100);
    ASSERT_TRUE(sink->WaitUntil([&] { return Count(sink->IndicatorsLocked(), 'C') >= 2; }, 4s));
    thread.reset();
    const auto lines = sink->Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with(c.Reason)) << lines[0];
    EXPECT_GE(sink->Frames().size(), 1u);
  }
}

}  // namespace
}  // namespace vexilon
