// One running instance per user: the first process listens on a local
// socket named after the product, its version and the user; a later process
// connects, hands over its arguments in order and ends.
//
// Each hand-over message is a 4-byte little-endian length and that many
// bytes, at most 32 KiB; a longer or incomplete message is dropped. The
// socket is the user's alone. A socket left behind by a crashed instance is
// removed and the new process becomes the first.
#pragma once

#include <QtCore/QObject>
#include <functional>
#include <string>
#include <vector>

class QLocalServer;
class QLocalSocket;

namespace krvn::platform {

inline constexpr int kMaxHandOverBytes = 32 * 1024;
// Tests and parallel sessions give each program its own name.
inline constexpr const char* kInstanceNameVariable = "KRVN_INSTANCE_NAME";

// The socket's name: the variable's value when set, else made from the
// product title, the version and the user's name.
std::string InstanceName(const std::string& productTitle, const std::string& version);

// One message as it travels: length, then the bytes.
std::string EncodeHandOver(const std::string& text);

class SingleInstance : public QObject {
 public:
  using Receiver = std::function<void(const std::string& text)>;
  using Activator = std::function<void()>;

  explicit SingleInstance(std::string name);
  ~SingleInstance() override;

  // True when this process is the first: it now listens, if the name could be
  // taken. False when another instance answered.
  bool Claim();
  // Sends each text, in order, to the running instance; true when all went.
  bool HandOver(const std::vector<std::string>& texts, int timeoutMs = 5000);

  // Called for every message received, in order, and once per connection.
  void SetReceiver(Receiver receiver) { receiver_ = std::move(receiver); }
  void SetActivator(Activator activator) { activator_ = std::move(activator); }
  const std::string& Name() const { return name_; }

 private:
  bool Listen();
  void Accept();
  void ReadFrom(QLocalSocket* socket);

  std::string name_;
  QLocalServer* server_ = nullptr;
  QLocalSocket* peer_ = nullptr;  // the running instance, once Claim found one
  Receiver receiver_;
  Activator activator_;
};

}  // namespace krvn::platform
