#pragma once

namespace online {

// The debug overlay that pings a public resolver and shows the time with the
// build's version code. Its last time also feeds the connection code text.
class PingPanel {
 public:
  // The last measured time in milliseconds of the current engine: -1 while
  // a ping is awaited, 0 before any measurement.
  static int PingMs();
  static void SetPingMs(int milliseconds);
};

}  // namespace online
