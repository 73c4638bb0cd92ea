#include "core/net/RtspAddress.h"

#include <gtest/gtest.h>

namespace vexilon {
namespace {

TEST(RtspAddress, CredentialsGoInEscapedAndComeOutHidden) {
  for (const char* rtsp : {"rtsp://cam/live", "RTSP://cam", "rtsps://cam:322/x"})
    EXPECT_TRUE(IsRtspAddress(rtsp)) << rtsp;
  for (const char* other : {"http://cam/rtsp://", "rtsp:/cam", "rtsp", "cam/live"})
    EXPECT_FALSE(IsRtspAddress(other)) << other;

  const std::tuple<const char*, const char*, const char*> withAuth[] = {
      {"rtsp://cam:554/live", "user:pass", "rtsp://user:pass@cam:554/live"},
      {"rtsp://cam/live", "a@b:p:w/d%", "rtsp://a%40b:p%3Aw%2Fd%25@cam/live"},
      {"rtsp://cam/live", "onlyuser", "rtsp://onlyuser@cam/live"},
      {"rtsp://cam/live", "", "rtsp://cam/live"},
      {"rtsp://own:pw@cam/live", "user:pass", "rtsp://own:pw@cam/live"},  // the address's own
      {"rtsp://cam/a@b", "u:p", "rtsp://u:p@cam/a@b"},                    // '@' in the path
  };
  for (const auto& [address, auth, url] : withAuth)
    EXPECT_EQ(RtspUrlWithAuth(address, auth), url) << address << " + " << auth;

  EXPECT_EQ(RtspUrlForDisplay("rtsp://user:secret@cam:554/live"), "rtsp://user:***@cam:554/live");
  EXPECT_EQ(RtspUrlForDisplay("rtsp://user@cam/live"), "rtsp://user@cam/live");
  EXPECT_EQ(RtspUrlForDisplay("rtsp://cam/a:b@c"), "rtsp://cam/a:b@c");
}

}  // namespace
}  // namespace vexilon
