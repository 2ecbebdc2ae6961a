#include "platform/single_instance.h"

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace krvn::platform {

namespace {

uint32_t ReadLength(const QByteArray& b) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[0])) | static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24;
}

}  // namespace

std::string InstanceName(const std::string& productTitle, const std::string& version) {
  if (const char* v = std::getenv(kInstanceNameVariable); v && *v) return v;
  const std::string key = productTitle + "|" + version + "|" + std::to_string(::getuid());
  // The socket file's name must stay short and free of blanks.
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(key), QCryptographicHash::Sha256).toHex().left(16);
  return "krvnwin-" + hash.toStdString();
}

std::string EncodeHandOver(const std::string& text) {
  const auto n = static_cast<uint32_t>(text.size());
  std::string out;
  out += static_cast<char>(n & 0xFF);
  out += static_cast<char>((n >> 8) & 0xFF);
  out += static_cast<char>((n >> 16) & 0xFF);
  out += static_cast<char>((n >> 24) & 0xFF);
  return out + text;
}

SingleInstance::SingleInstance(std::string name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
  if (server_) server_->close();
}

bool SingleInstance::Listen() {
  if (!server_) {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] { Accept(); });
  }
  return server_->listen(QString::fromStdString(name_));
}

bool SingleInstance::Claim() {
  // Someone answers: another instance runs. The connection is kept for the
  // hand-over, so that the running instance is asked to come forward once.
  // (Listening first would not tell: a socket with access options is made
  // beside and renamed over an existing one.)
  peer_ = new QLocalSocket(this);
  peer_->connectToServer(QString::fromStdString(name_));
  if (peer_->waitForConnected(1000)) return false;
  delete peer_;
  peer_ = nullptr;
  // Nobody answers: no socket, or the socket of a crashed instance, which is
  // removed. This process becomes the first. Where the name cannot be taken
  // (a folder or an unwritable file in its place) the program still runs;
  // only a later start cannot hand its files over.
  QLocalServer::removeServer(QString::fromStdString(name_));
  if (!Listen())
    std::fprintf(stderr, "krvnwin: no other start can reach this one: %s\n",
                 server_->errorString().toLocal8Bit().constData());
  return true;
}

bool SingleInstance::HandOver(const std::vector<std::string>& texts, int timeoutMs) {
  QLocalSocket own;
  QLocalSocket& socket = peer_ ? *peer_ : own;
  if (!peer_) {
    socket.connectToServer(QString::fromStdString(name_));
    if (!socket.waitForConnected(timeoutMs)) return false;
  }
  bool ok = true;
  for (const std::string& text : texts) {
    if (text.size() > static_cast<size_t>(kMaxHandOverBytes)) {
      ok = false;  // the receiver would drop it; never send it
      continue;
    }
    const std::string message = EncodeHandOver(text);
    socket.write(message.data(), static_cast<qint64>(message.size()));
  }
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return ok;
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    if (activator_) activator_();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, [this, socket] {
      ReadFrom(socket);  // whatever arrived with the close
      socket->deleteLater();
    });
    ReadFrom(socket);
  }
}

void SingleInstance::ReadFrom(QLocalSocket* socket) {
  // Whole messages only; what is left at the close was incomplete and is
  // dropped with the socket.
  while (socket->bytesAvailable() >= 4) {
    const uint32_t length = ReadLength(socket->peek(4));
    if (length > static_cast<uint32_t>(kMaxHandOverBytes)) {
      // Longer than any hand-over: nothing after it can be trusted either.
      socket->abort();
      return;
    }
    if (socket->bytesAvailable() < 4 + static_cast<qint64>(length)) return;
    socket->read(4);
    const QByteArray text = socket->read(length);
    if (receiver_) receiver_(text.toStdString());
  }
}

}  // namespace krvn::platform
