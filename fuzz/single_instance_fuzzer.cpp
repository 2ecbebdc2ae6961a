// The single-instance channel that hands a later start's arguments to the
// running program.
//
// Input: the bytes a later start (or any local process) writes into the
// channel: frames of a 32-bit little-endian length and that many bytes.
// Seeds: the frames the program itself sends for a drawing name and for a
// temporary copy "name=path".
//
// Checks: the running side passes on exactly the whole frames up to the
// first one longer than any hand-over or cut off at the end, each as sent,
// and nothing else; it never crashes or waits for more than it was sent.
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/single_instance.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

platform::SingleInstance* g_server = nullptr;
std::vector<std::string> g_received;

std::vector<std::string> WholeFrames(const std::string& bytes) {
  std::vector<std::string> frames;
  size_t at = 0;
  while (bytes.size() - at >= 4) {
    const uint32_t length = static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                            static_cast<uint8_t>(bytes[at + 2]) << 16 |
                            static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
    if (length > static_cast<uint32_t>(platform::kMaxHandOverBytes) || bytes.size() - at - 4 < length) break;
    frames.push_back(bytes.substr(at + 4, length));
    at += 4 + length;
  }
  return frames;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    Seed("drawing.bin", platform::EncodeHandOver("C:\\Drawings\\House.kvd"));
    Seed("two.bin", platform::EncodeHandOver("\\tmp\\a.kvd") + platform::EncodeHandOver("Copy=\\tmp\\b.kvd"));
  });
  g_server = new platform::SingleInstance("krvn-fuzz-" + std::to_string(::getpid()));
  Check(g_server->Claim(), "the channel cannot be claimed");
  g_server->SetReceiver([](const std::string& text) { g_received.push_back(text); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2 * static_cast<size_t>(platform::kMaxHandOverBytes)) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> expected = WholeFrames(bytes);
  g_received.clear();
  QLocalSocket client;
  client.connectToServer(QString::fromStdString(g_server->Name()));
  QElapsedTimer clock;
  clock.start();
  while (client.state() != QLocalSocket::ConnectedState && clock.elapsed() < 2000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client.waitForConnected(10);
  }
  Check(client.state() == QLocalSocket::ConnectedState, "no connection");
  client.write(bytes.data(), static_cast<qint64>(bytes.size()));
  client.flush();
  while (client.bytesToWrite() > 0 && clock.elapsed() < 4000) {
    client.waitForBytesWritten(10);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // The frames arrive; then the close lets the running side drop the rest.
  while (g_received.size() < expected.size() && clock.elapsed() < 6000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  client.disconnectFromServer();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Check(g_received == expected, "the frames passed on differ from the whole frames sent");
  return 0;
}
