#include "platform/message_sink.h"

namespace krvn::platform {

namespace {
HeadlessMessageSink& Headless() {
  static HeadlessMessageSink sink;
  return sink;
}
MessageSink* g_sink = nullptr;
}  // namespace

MessageSink& CurrentMessageSink() { return g_sink ? *g_sink : Headless(); }

void SetMessageSink(MessageSink* sink) {
  g_sink = sink;
  if (!sink) Headless() = HeadlessMessageSink();
}

}  // namespace krvn::platform
