// The scene file: header, then tagged chunks; see scene_file.md.
#include "o2c/player/scene_file.h"

#include <QtCore/QThread>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>

namespace krvn {

namespace {

constexpr char kSceneSignature[8] = {'K', 'V', 'S', 'C', 'E', 'N', 'E', 0x1A};
constexpr uint32_t kSceneVersion = 1;
constexpr size_t kSceneHeaderSize = 12;
constexpr size_t kSceneOptionsSize = 48;
constexpr size_t kSceneObjectHeadSize = 4 + 64 + 4;
constexpr size_t kScenePolygonHeadSize = 8;
constexpr size_t kSceneLampSize = 24;

uint32_t Tag(const char (&t)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) | (static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(t[3])) << 24);
}

// Writes in two passes over the same code: the first only counts, so the
// second fills a buffer allocated once at its final size.
class SceneBytesOut {
 public:
  explicit SceneBytesOut(uint8_t* data) : data_(data) {}
  bool Sizing() const { return data_ == nullptr; }
  size_t Size() const { return at_; }
  template <typename T>
  void Put(const T& v) {
    PutBytes(&v, sizeof(T));
  }
  void PutBytes(const void* p, size_t n) {
    if (data_ && n) std::memcpy(data_ + at_, p, n);
    at_ += n;
  }
  void Skip(size_t n) { at_ += n; }
  void PutString(const std::string& s) {
    Put(static_cast<uint32_t>(s.size()));
    PutBytes(s.data(), s.size());
  }
  size_t BeginChunk(uint32_t tag) {
    Put(tag);
    Put(uint32_t{0});
    return at_;
  }
  void EndChunk(size_t start) {
    if (!data_) return;
    const auto length = static_cast<uint32_t>(at_ - start);
    std::memcpy(data_ + start - 4, &length, 4);
  }

 private:
  uint8_t* data_;
  size_t at_ = 0;
};

// A cursor over one chunk that never reads past it.
class SceneBytesIn {
 public:
  SceneBytesIn(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  size_t left() const { return n_ - at_; }
  template <typename T>
  bool Get(T& v) {
    if (left() < sizeof(T)) return false;
    std::memcpy(&v, p_ + at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool GetBytes(void* out, size_t n) {
    if (left() < n) return false;
    if (n) std::memcpy(out, p_ + at_, n);
    at_ += n;
    return true;
  }
  bool GetString(std::string& s, size_t max) {
    uint32_t n = 0;
    if (!Get(n) || n > max || n > left()) return false;
    s.assign(reinterpret_cast<const char*>(p_ + at_), n);
    at_ += n;
    return true;
  }
  bool GetBlob(std::vector<uint8_t>& b) {
    uint32_t n = 0;
    if (!Get(n) || n > left()) return false;
    b.assign(p_ + at_, p_ + at_ + n);
    at_ += n;
    return true;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t at_ = 0;
};

bool SameBlock(const SceneMaterialBlock& a, const SceneMaterialBlock& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void WriteScene(SceneBytesOut& out, const Scene& scene);

void WriteObject(SceneBytesOut& out, const SceneObject& o) {
  const size_t chunk = out.BeginChunk(Tag("OBJT"));
  out.Put(o.smoothing);
  out.PutBytes(o.matrix.data(), 64);
  out.Put(static_cast<uint32_t>(o.polygons.size()));
  for (const ScenePolygon& p : o.polygons) {
    out.Put(p.count);
    out.Put(uint16_t{0});
    out.Put(p.material);
    out.PutBytes(o.points.data() + p.first, sizeof(ScenePoint) * p.count);
    if (out.Sizing()) {
      out.Skip((p.count + 7u) / 8u);
      continue;
    }
    uint8_t bits[kScenePolygonMax / 8] = {};
    for (uint32_t k = 0; k < p.count; ++k)
      if (o.hard[p.first + k]) bits[k / 8] = static_cast<uint8_t>(bits[k / 8] | (1u << (k % 8)));
    out.PutBytes(bits, (p.count + 7u) / 8u);
  }
  out.EndChunk(chunk);
}

bool ReadOptions(SceneBytesIn in, SceneOptions& o) {
  uint8_t merged = 0, pad[3];
  const bool ok = in.Get(o.background) && in.Get(o.psi) && in.Get(o.phi) && in.Get(o.zoom) &&
                  in.Get(o.textureQuality) && in.Get(merged) && in.GetBytes(pad, 3) && in.Get(o.origin[0]) &&
                  in.Get(o.origin[1]) && in.Get(o.origin[2]);
  o.merged = merged != 0;
  return ok;
}

bool ReadObject(SceneBytesIn in, SceneObject& o, size_t materials, std::string& error) {
  uint32_t count = 0;
  if (!in.Get(o.smoothing) || !in.GetBytes(o.matrix.data(), 64) || !in.Get(count)) return false;
  // Every polygon takes at least its head and three points.
  if (count > in.left() / (kScenePolygonHeadSize + 3 * sizeof(ScenePoint))) {
    error = "polygon count beyond the object's length";
    return false;
  }
  o.polygons.reserve(count);
  o.points.reserve(static_cast<size_t>(count) * 3);
  o.hard.reserve(static_cast<size_t>(count) * 3);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t n = 0, reserved = 0;
    int32_t material = 0;
    if (!in.Get(n) || !in.Get(reserved) || !in.Get(material)) return false;
    if (n < kScenePolygonMin || n > kScenePolygonMax) {
      error = "polygon of " + std::to_string(n) + " points";
      return false;
    }
    if (material < 0 || static_cast<size_t>(material) >= materials) {
      error = "material " + std::to_string(material) + " unknown";
      return false;
    }
    const size_t first = o.points.size();
    if (in.left() < n * sizeof(ScenePoint)) return false;
    o.points.resize(first + n);
    in.GetBytes(o.points.data() + first, n * sizeof(ScenePoint));
    uint8_t bits[kScenePolygonMax / 8];
    if (!in.GetBytes(bits, (n + 7u) / 8u)) return false;
    for (uint32_t k = 0; k < n; ++k) o.hard.push_back((bits[k / 8] >> (k % 8)) & 1u);
    o.polygons.push_back(ScenePolygon{static_cast<uint32_t>(first), n, material});
  }
  return true;
}

}  // namespace

// ---- writer ---------------------------------------------------------------------------

void SceneWriter::BeginObject(float smoothingDegrees) {
  current_ = SceneObject{};
  current_.smoothing = smoothingDegrees;
  open_ = true;
}

int32_t SceneWriter::Texture(const std::string& path) {
  for (size_t k = 0; k < scene_.textures.size(); ++k)
    if (scene_.textures[k].path == path) return static_cast<int32_t>(k + 1);
  scene_.textures.push_back(SceneTexture{path, {}});
  return static_cast<int32_t>(scene_.textures.size());
}

int32_t SceneWriter::MaterialIndex(const SceneMaterialBlock& material, const std::string& texture) {
  SceneMaterialBlock block = material;
  block.texture = texture.empty() ? 0 : Texture(texture);
  for (size_t k = 0; k < scene_.materials.size(); ++k)
    if (SameBlock(scene_.materials[k].block, block) && scene_.materials[k].texture == texture)
      return static_cast<int32_t>(k);
  scene_.materials.push_back(SceneMaterial{block, texture});
  return static_cast<int32_t>(scene_.materials.size() - 1);
}

bool SceneWriter::AddPolygon(const ScenePoint* points, int32_t count, uint32_t edgeBits, bool allHard,
                             const SceneMaterialBlock& material, const std::string& texture) {
  if (!open_ || count < kScenePolygonMin || count > kScenePolygonMax) return false;
  const int32_t index = MaterialIndex(material, texture);
  const auto first = static_cast<uint32_t>(current_.points.size());
  for (int32_t k = 0; k < count; ++k) {
    current_.points.push_back(points[k]);
    current_.hard.push_back(allHard || (k < 32 && ((edgeBits >> k) & 1u)) ? 1 : 0);
  }
  current_.polygons.push_back(ScenePolygon{first, static_cast<uint16_t>(count), index});
  return true;
}

void SceneWriter::Triangle(const ScenePoint& a, const ScenePoint& b, const ScenePoint& c, uint32_t edges,
                           const SceneMaterialBlock& material, const std::string& texture) {
  const ScenePoint p[3] = {a, b, c};
  AddPolygon(p, 3, edges, false, material, texture);
}

void SceneWriter::Quad(const ScenePoint& a, const ScenePoint& b, const ScenePoint& c, const ScenePoint& d,
                       uint32_t edges, const SceneMaterialBlock& material, const std::string& texture) {
  const ScenePoint p[4] = {a, b, c, d};
  AddPolygon(p, 4, edges, false, material, texture);
}

bool SceneWriter::Polygon(const std::vector<ScenePoint>& points, int32_t edges, const SceneMaterialBlock& material,
                          const std::string& texture) {
  if (points.size() > static_cast<size_t>(kScenePolygonMax)) return false;
  return AddPolygon(points.data(), static_cast<int32_t>(points.size()), static_cast<uint32_t>(edges), edges == -1,
                    material, texture);
}

void SceneWriter::Lamp(const float position[3], const float colour[3]) {
  SceneLamp lamp;
  std::memcpy(lamp.position, position, sizeof lamp.position);
  std::memcpy(lamp.colour, colour, sizeof lamp.colour);
  scene_.lamps.push_back(lamp);
}

int32_t SceneWriter::EndObject() {
  if (!open_) return 0;
  open_ = false;
  const auto stored = static_cast<int32_t>(current_.polygons.size());
  ended_.push_back(std::move(current_));
  current_ = SceneObject{};
  return stored;
}

bool SceneWriter::Instance(int32_t object, const std::array<float, 16>& matrix) {
  if (object < 0 || static_cast<size_t>(object) >= ended_.size()) return false;
  placedObjects_.push_back(object);
  placedMatrices_.push_back(matrix);
  return true;
}

bool SceneWriter::Write(const std::string& path, std::string& error) {
  Scene out;
  out.options = scene_.options;
  out.materials = scene_.materials;
  out.lamps = scene_.lamps;
  out.textures = scene_.textures;
  if (out.options.merged) {
    for (SceneTexture& t : out.textures) {
      std::ifstream f(t.path, std::ios::binary);
      if (f) t.bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
  }
  for (size_t k = 0; k < placedObjects_.size(); ++k) {
    out.objects.push_back(ended_[static_cast<size_t>(placedObjects_[k])]);
    out.objects.back().matrix = placedMatrices_[k];
  }
  return WriteSceneFile(path, out, error);
}

bool WriteSceneFile(const std::string& path, const Scene& scene, std::string& error) {
  // The buffer is filled whole by the second pass: no zeroing first.
  SceneBytesOut sizing(nullptr);
  WriteScene(sizing, scene);
  const size_t size = sizing.Size();
  const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(size);
  SceneBytesOut out(buffer.get());
  WriteScene(out, scene);
  const std::string temporary = path + ".tmp";
  {
    std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(buffer.get()), static_cast<std::streamsize>(size));
    if (!f) {
      error = "cannot write " + temporary;
      f.close();
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot write " + path + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

// ---- the stream -----------------------------------------------------------------------

namespace {

// Small enough to stay in the cache between the writes that empty it.
constexpr size_t kStreamBuffer = 256 * 1024;
// A polygon is put into the buffer whole.
static_assert(kStreamBuffer >= kScenePolygonHeadSize + kScenePolygonMax * sizeof(ScenePoint) + kScenePolygonMax / 8);

// The streams' buffers, kept from file to file: a buffer allocated for
// each file came fresh from the system, and the first touch of each of
// its pages, by the stream and again by the write, was a page fault.
class StreamBuffers {
 public:
  std::unique_ptr<uint8_t[]> Take() {
    {
      std::lock_guard lock(mutex_);
      if (!kept_.empty()) {
        std::unique_ptr<uint8_t[]> b = std::move(kept_.back());
        kept_.pop_back();
        return b;
      }
    }
    return std::make_unique_for_overwrite<uint8_t[]>(kStreamBuffer);
  }
  // Enough for two streams at once; more are freed.
  void Give(std::unique_ptr<uint8_t[]> b) {
    std::lock_guard lock(mutex_);
    if (b && kept_.size() < 4) kept_.push_back(std::move(b));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<uint8_t[]>> kept_;
};

// Never destroyed: a stream may close after static destruction began.
StreamBuffers& KeptBuffers() {
  static auto* b = new StreamBuffers;
  return *b;
}

}  // namespace

// The file behind the stream and its two buffers: the stream fills one
// while the sink's thread writes the other, so the scene's bytes are made
// and copied to the system at once. Without a thread the writes are made
// in turn: also where the process may run on one processor only, on which
// the thread could only take turns with the stream, each turn a switch of
// threads (the export of 10,000 boxes spent some 3 per cent of its time so).
class SceneFileStream::Sink {
 public:
  explicit Sink(const std::string& path) : file_(path, std::ios::binary | std::ios::trunc) {
    for (auto& b : buffers_) b = KeptBuffers().Take();
    if (QThread::idealThreadCount() < 2) return;
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to be had: written in turn.
    }
  }
  ~Sink() {
    Finish();
    for (auto& b : buffers_) KeptBuffers().Give(std::move(b));
  }
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  uint8_t* Filling() { return buffers_[filling_].get(); }
  // Hands the filled buffer's first n bytes over and answers the other
  // one, once its own write is done.
  uint8_t* Hand(size_t n) {
    uint8_t* filled = buffers_[filling_].get();
    filling_ ^= 1;
    if (!thread_.joinable()) {
      Write(filled, n);
      return Filling();
    }
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_ == nullptr; });
    pending_ = filled;
    pendingSize_ = n;
    work_.notify_one();
    return Filling();
  }
  // Waits for the last write and closes the file: true when every write
  // went through.
  bool Finish() {
    if (thread_.joinable()) {
      {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return pending_ == nullptr; });
        stop_ = true;
      }
      work_.notify_one();
      thread_.join();
    }
    if (file_.is_open()) file_.close();
    return !file_.fail();
  }

 private:
  void Write(const uint8_t* data, size_t n) {
    if (n && file_) file_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
  }
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [this] { return pending_ != nullptr || stop_; });
      if (pending_) {
        const uint8_t* data = pending_;
        const size_t n = pendingSize_;
        lock.unlock();
        Write(data, n);
        lock.lock();
        pending_ = nullptr;
        idle_.notify_one();
        continue;
      }
      return;  // stopped with nothing left to write
    }
  }

  std::ofstream file_;
  std::unique_ptr<uint8_t[]> buffers_[2];
  int filling_ = 0;
  std::mutex mutex_;
  std::condition_variable work_, idle_;
  const uint8_t* pending_ = nullptr;
  size_t pendingSize_ = 0;
  bool stop_ = false;
  std::thread thread_;  // last: started when everything it reads is made
};

SceneFileStream::SceneFileStream(const std::string& path, const SceneOptions& o)
    : path_(path), temporary_(path + ".tmp"), sink_(std::make_unique<Sink>(temporary_)), buffer_(sink_->Filling()) {
  Put(kSceneSignature, sizeof kSceneSignature);
  Put(&kSceneVersion, 4);
  const uint32_t head[2] = {Tag("OPTS"), static_cast<uint32_t>(kSceneOptionsSize)};
  Put(head, 8);
  Put(&o.background, 4);
  Put(&o.psi, 4);
  Put(&o.phi, 4);
  Put(&o.zoom, 4);
  Put(&o.textureQuality, 4);
  const uint8_t merged[4] = {static_cast<uint8_t>(o.merged ? 1 : 0), 0, 0, 0};
  Put(merged, 4);
  Put(o.origin, sizeof o.origin);
}

SceneFileStream::~SceneFileStream() {
  if (done_) return;
  sink_.reset();
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
}

void SceneFileStream::Flush() {
  if (used_) buffer_ = sink_->Hand(used_);
  used_ = 0;
}

uint8_t* SceneFileStream::Room(size_t n) {
  if (kStreamBuffer - used_ < n) Flush();
  return buffer_ + used_;
}

void SceneFileStream::Put(const void* p, size_t n) {
  const auto* bytes = static_cast<const uint8_t*>(p);
  while (n > 0) {
    const size_t part = std::min(n, kStreamBuffer - used_);
    if (part == 0) {
      Flush();
      continue;
    }
    std::memcpy(buffer_ + used_, bytes, part);
    used_ += part;
    bytes += part;
    n -= part;
  }
}

void SceneFileStream::Texture(const SceneTexture& t) {
  const uint32_t head[3] = {Tag("TEXR"), static_cast<uint32_t>(8 + t.path.size() + t.bytes.size()),
                            static_cast<uint32_t>(t.path.size())};
  Put(head, sizeof head);
  Put(t.path.data(), t.path.size());
  const auto n = static_cast<uint32_t>(t.bytes.size());
  Put(&n, 4);
  Put(t.bytes.data(), t.bytes.size());
}

void SceneFileStream::Material(const SceneMaterial& m) {
  // The chunk's head, the block and the name's length in one piece: a
  // scene of a thousand materials wrote them a piece at a time.
  uint8_t fixed[8 + sizeof m.block + 4];
  const uint32_t head[2] = {Tag("MATL"), static_cast<uint32_t>(sizeof m.block + 4 + m.texture.size())};
  const auto n = static_cast<uint32_t>(m.texture.size());
  std::memcpy(fixed, head, sizeof head);
  std::memcpy(fixed + 8, &m.block, sizeof m.block);
  std::memcpy(fixed + 8 + sizeof m.block, &n, 4);
  Put(fixed, sizeof fixed);
  if (n > 0) Put(m.texture.data(), m.texture.size());
}

void SceneFileStream::Object(const SceneObjectView& o, const float shift[3]) {
  // The view's arrays and the buffer's place are held here: every store into
  // the buffer's bytes may alias them, and read again from memory they cost
  // a good part of each quad.
  const ScenePolygon* const polygons = o.polygons;
  const ScenePoint* const points = o.points;
  const int32_t* const edgeWords = o.edges;
  const int32_t* const remap = o.remap;
  const size_t polygonCount = o.polygonCount;
  // The chunk's length first: the polygons' sizes are known from their counts.
  size_t length = kSceneObjectHeadSize;
  for (size_t i = 0; i < polygonCount; ++i)
    length += kScenePolygonHeadSize + polygons[i].count * sizeof(ScenePoint) + (polygons[i].count + 7u) / 8u;
  const uint32_t head[2] = {Tag("OBJT"), static_cast<uint32_t>(length)};
  const auto count = static_cast<uint32_t>(polygonCount);
  // The head in one piece, as the materials'.
  uint8_t fixed[8 + 4 + 64 + 4];
  std::memcpy(fixed, head, 8);
  std::memcpy(fixed + 8, &o.smoothing, 4);
  std::memcpy(fixed + 12, o.matrix, 64);
  std::memcpy(fixed + 76, &count, 4);
  Put(fixed, sizeof fixed);
  using Four = float __attribute__((vector_size(16)));
  const Four shift4 = {shift[0], shift[1], shift[2], 0};
  uint8_t* buffer = buffer_;
  size_t used = used_;
  for (size_t i = 0; i < polygonCount; ++i) {
    const ScenePolygon& p = polygons[i];
    const uint32_t n = p.count;
    if (n == 4) {
      // Most polygons of a scene are quads (a box's faces, a wall's): their
      // bytes written in one straight run of known length, the same bytes
      // as the general path below gives.
      constexpr size_t kQuadBytes = kScenePolygonHeadSize + 4 * sizeof(ScenePoint) + 1;
      if (kStreamBuffer - used < kQuadBytes) {
        used_ = used;
        Flush();
        buffer = buffer_;
        used = used_;
      }
      uint8_t* at = buffer + used;
      const int32_t material = remap ? remap[static_cast<size_t>(p.material)] : p.material;
      const uint64_t polyHead = 4u | (static_cast<uint64_t>(static_cast<uint32_t>(material)) << 32);
      std::memcpy(at, &polyHead, 8);
      at += kScenePolygonHeadSize;
      const ScenePoint* src = points + p.first;
      // x, y, z and u of a corner as one vector less the shift, then its v:
      // the four corners written out without a loop.
      auto corner = [&](int k) {
        Four xyzu;
        std::memcpy(&xyzu, &src[k], sizeof xyzu);
        xyzu -= shift4;
        std::memcpy(at + k * sizeof(ScenePoint), &xyzu, sizeof xyzu);
        std::memcpy(at + k * sizeof(ScenePoint) + sizeof xyzu, &src[k].v, sizeof(float));
      };
      corner(0);
      corner(1);
      corner(2);
      corner(3);
      const int32_t edges = edgeWords[i];
      at[4 * sizeof(ScenePoint)] = static_cast<uint8_t>((edges == -1 ? 0xFFu : static_cast<uint32_t>(edges)) & 0x0Fu);
      used += kQuadBytes;
      continue;
    }
    const uint32_t flagBytes = (n + 7u) / 8u;
    const size_t bytes = kScenePolygonHeadSize + n * sizeof(ScenePoint) + flagBytes;
    used_ = used;
    uint8_t* at = Room(bytes);
    const uint16_t polyHead[2] = {p.count, 0};
    const int32_t material = remap ? remap[static_cast<size_t>(p.material)] : p.material;
    std::memcpy(at, polyHead, 4);
    std::memcpy(at + 4, &material, 4);
    at += kScenePolygonHeadSize;
    // x, y, z and u of a corner as one vector, less the shift, then its v.
    const ScenePoint* src = points + p.first;
    for (uint32_t k = 0; k < n; ++k, at += sizeof(ScenePoint)) {
      Four xyzu;
      std::memcpy(&xyzu, &src[k], sizeof xyzu);
      xyzu -= shift4;
      std::memcpy(at, &xyzu, sizeof xyzu);
      std::memcpy(at + sizeof xyzu, &src[k].v, sizeof(float));
    }
    // Byte b holds the flags of corners 8b to 8b + 7; the edge word names
    // the first 32 corners only.
    const int32_t edges = edgeWords[i];
    for (uint32_t b = 0; b < flagBytes; ++b) {
      uint32_t bits = edges == -1 ? 0xFFu : b < 4 ? (static_cast<uint32_t>(edges) >> (8 * b)) & 0xFFu : 0u;
      const uint32_t left = n - 8 * b;
      if (left < 8) bits &= (1u << left) - 1u;
      at[b] = static_cast<uint8_t>(bits);
    }
    buffer = buffer_;
    used = used_ + bytes;
  }
  used_ = used;
}

void SceneFileStream::Lamp(const SceneLamp& l, const float shift[3]) {
  const uint32_t head[2] = {Tag("LAMP"), static_cast<uint32_t>(kSceneLampSize)};
  Put(head, sizeof head);
  float position[3];
  for (int i = 0; i < 3; ++i) {
    position[i] = l.position[i];
    position[i] -= shift[i];
  }
  Put(position, 12);
  Put(l.colour, 12);
}

bool SceneFileStream::Close(std::string& error) {
  const uint32_t end[2] = {Tag("END "), 0};
  Put(end, sizeof end);
  Flush();
  if (!sink_->Finish()) {
    error = "cannot write " + temporary_;
    return false;  // the destructor removes the temporary file
  }
  std::error_code ec;
  std::filesystem::rename(temporary_, path_, ec);
  if (ec) {
    error = "cannot write " + path_ + ": " + ec.message();
    return false;
  }
  done_ = true;
  return true;
}

// ---- bytes ----------------------------------------------------------------------------

namespace {

void WriteScene(SceneBytesOut& out, const Scene& scene) {
  out.PutBytes(kSceneSignature, sizeof kSceneSignature);
  out.Put(kSceneVersion);
  size_t chunk = out.BeginChunk(Tag("OPTS"));
  const SceneOptions& o = scene.options;
  out.Put(o.background);
  out.Put(o.psi);
  out.Put(o.phi);
  out.Put(o.zoom);
  out.Put(o.textureQuality);
  out.Put(static_cast<uint8_t>(o.merged ? 1 : 0));
  out.PutBytes("\0\0\0", 3);
  for (double d : o.origin) out.Put(d);
  out.EndChunk(chunk);
  for (const SceneTexture& t : scene.textures) {
    chunk = out.BeginChunk(Tag("TEXR"));
    out.PutString(t.path);
    out.Put(static_cast<uint32_t>(t.bytes.size()));
    out.PutBytes(t.bytes.data(), t.bytes.size());
    out.EndChunk(chunk);
  }
  for (const SceneMaterial& m : scene.materials) {
    chunk = out.BeginChunk(Tag("MATL"));
    out.Put(m.block);
    out.PutString(m.texture);
    out.EndChunk(chunk);
  }
  for (const SceneObject& obj : scene.objects) WriteObject(out, obj);
  for (const SceneLamp& l : scene.lamps) {
    chunk = out.BeginChunk(Tag("LAMP"));
    out.PutBytes(l.position, 12);
    out.PutBytes(l.colour, 12);
    out.EndChunk(chunk);
  }
  // The closing chunk tells a whole file from one cut between chunks.
  out.EndChunk(out.BeginChunk(Tag("END ")));
}

}  // namespace

std::vector<uint8_t> SceneToBytes(const Scene& scene) {
  SceneBytesOut sizing(nullptr);
  WriteScene(sizing, scene);
  std::vector<uint8_t> bytes(sizing.Size());
  SceneBytesOut out(bytes.data());
  WriteScene(out, scene);
  return bytes;
}

bool SceneFromBytes(const uint8_t* data, size_t size, Scene& scene, std::string& error) {
  scene = Scene{};
  Scene read;
  uint32_t version = 0;
  if (size < kSceneHeaderSize || std::memcmp(data, kSceneSignature, sizeof kSceneSignature) != 0) {
    error = "not an object-viewer scene of this program";
    return false;
  }
  std::memcpy(&version, data + 8, 4);
  if (version != kSceneVersion) {
    error = "scene version " + std::to_string(version) + " unknown";
    return false;
  }
  size_t at = kSceneHeaderSize;
  bool ended = false;
  while (at < size && !ended) {
    uint32_t tag = 0, length = 0;
    if (size - at < 8) {
      error = "truncated chunk head";
      return false;
    }
    std::memcpy(&tag, data + at, 4);
    std::memcpy(&length, data + at + 4, 4);
    at += 8;
    if (length > size - at) {
      error = "chunk beyond the end of the file";
      return false;
    }
    SceneBytesIn in(data + at, length);
    bool ok = true;
    if (tag == Tag("OPTS")) {
      ok = length >= kSceneOptionsSize && ReadOptions(in, read.options);
    } else if (tag == Tag("TEXR")) {
      SceneTexture t;
      ok = in.GetString(t.path, 4096) && in.GetBlob(t.bytes);
      read.textures.push_back(std::move(t));
    } else if (tag == Tag("MATL")) {
      SceneMaterial m;
      ok = in.Get(m.block) && in.GetString(m.texture, 4096);
      if (ok && (m.block.texture < 0 || static_cast<size_t>(m.block.texture) > read.textures.size())) {
        error = "texture " + std::to_string(m.block.texture) + " unknown";
        return false;
      }
      read.materials.push_back(std::move(m));
    } else if (tag == Tag("OBJT")) {
      SceneObject obj;
      ok = length >= kSceneObjectHeadSize && ReadObject(in, obj, read.materials.size(), error);
      if (!ok && !error.empty()) return false;
      read.objects.push_back(std::move(obj));
    } else if (tag == Tag("END ")) {
      ended = true;
    } else if (tag == Tag("LAMP")) {
      SceneLamp l;
      ok = length >= kSceneLampSize && in.GetBytes(l.position, 12) && in.GetBytes(l.colour, 12);
      read.lamps.push_back(l);
    }
    // Chunks of later versions' kinds are passed over.
    if (!ok) {
      error = "damaged chunk";
      return false;
    }
    at += length;
  }
  if (!ended) {
    error = "the scene ends early";
    return false;
  }
  scene = std::move(read);
  return true;
}

bool ReadSceneFile(const std::string& path, Scene& scene, std::string& error) {
  scene = Scene{};
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open " + path;
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return SceneFromBytes(bytes.data(), bytes.size(), scene, error);
}

}  // namespace krvn
