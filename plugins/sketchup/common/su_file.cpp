// The model layer's own file format.
//
// Bytes 0 to 14: 14 and "SketchUp Model", so that the host's 8-bit file
// test takes the file for a model; bytes 15 to 22 our marker "KRVNSKP1";
// then the save version (int32, 4 to 8) and the model: little-endian
// integers and doubles, texts as a length and their bytes, objects as
// counts followed by their records, references as indexes (-1 for none).
// The reader bounds every count, index, length and nesting depth by what
// the file can hold and fails on anything else. A file of SketchUp itself
// (its 16-bit signature) fails with a result of its own.
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "su_objects.h"

namespace skp {

namespace {

constexpr char kSignature[] = "SketchUp Model";
constexpr char kMarker[] = "KRVNSKP1";
constexpr size_t kHeaderBytes = 1 + 14 + 8 + 4;
constexpr uint8_t kSketchUpSignature[3] = {0xFF, 0xFE, 0xFF};
constexpr int kMaxDepth = 64;
constexpr uint32_t kMaxText = 1u << 20;
constexpr int32_t kVersionMajor[] = {7, 8, 13, 14, 15};  // of save versions 4 to 8

// ---- writing ----------------------------------------------------------------------------------

class Writer {
 public:
  void U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
  void I32(int32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void Text(const std::string& s) {
    I32(static_cast<int32_t>(s.size()));
    out_ += s;
  }
  void Bytes(const std::vector<uint8_t>& b) {
    I32(static_cast<int32_t>(b.size()));
    out_.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  void Point(const SUPoint3D& p) {
    F64(p.x);
    F64(p.y);
    F64(p.z);
  }
  void Color(const SUColor& c) {
    U8(c.red);
    U8(c.green);
    U8(c.blue);
    U8(c.alpha);
  }
  std::string& Out() { return out_; }

 private:
  std::string out_;
};

struct Indexes {
  std::map<const Layer*, int32_t> layers;
  std::map<const Material*, int32_t> materials;
  std::map<const Definition*, int32_t> definitions;
  // An element without a layer of its own lies on the default layer.
  int32_t Of(const Layer* l) const {
    if (!l) return layers.empty() ? -1 : 0;
    return layers.count(l) ? layers.at(l) : -1;
  }
  int32_t Of(const Material* m) const { return m && materials.count(m) ? materials.at(m) : -1; }
  int32_t Of(const Definition* d) const { return d && definitions.count(d) ? definitions.at(d) : -1; }
};

void WriteElement(Writer& w, const Indexes& ix, const Element& e) {
  w.I32(ix.Of(e.layer));
  w.I32(ix.Of(e.material));
}

void WriteLoop(Writer& w, const Loop& l) {
  w.I32(static_cast<int32_t>(l.vertices.size()));
  for (const auto& v : l.vertices) w.Point(v->p);
}

void WriteEntities(Writer& w, const Indexes& ix, const Entities& es) {
  w.I32(static_cast<int32_t>(es.faces.size()));
  for (const auto& f : es.faces) {
    WriteElement(w, ix, *f);
    w.I32(ix.Of(f->front));
    w.I32(ix.Of(f->back));
    WriteLoop(w, f->outer);
    w.I32(static_cast<int32_t>(f->inner.size()));
    for (const auto& l : f->inner) WriteLoop(w, *l);
  }
  std::map<const Edge*, int32_t> edgeIndex;
  w.I32(static_cast<int32_t>(es.edges.size()));
  for (const auto& e : es.edges) {
    edgeIndex[e.get()] = static_cast<int32_t>(edgeIndex.size());
    WriteElement(w, ix, *e);
    w.Point(e->start.p);
    w.Point(e->end.p);
    w.U8(e->hasColor);
    w.Color(e->color);
  }
  w.I32(static_cast<int32_t>(es.curves.size()));
  for (const auto& c : es.curves) {
    w.I32(static_cast<int32_t>(c->edges.size()));
    for (const Edge* e : c->edges) w.I32(edgeIndex.count(e) ? edgeIndex[e] : -1);
  }
  w.I32(static_cast<int32_t>(es.groups.size()));
  for (const auto& g : es.groups) {
    WriteElement(w, ix, *g);
    w.Text(g->name);
    for (double v : g->transform.values) w.F64(v);
    WriteEntities(w, ix, g->entities);
  }
  w.I32(static_cast<int32_t>(es.instances.size()));
  for (const auto& i : es.instances) {
    WriteElement(w, ix, *i);
    w.I32(ix.Of(i->definition));
    for (double v : i->transform.values) w.F64(v);
  }
}

// ---- reading ----------------------------------------------------------------------------------

struct Damaged {};

class Reader {
 public:
  Reader(const std::vector<uint8_t>& b, size_t pos) : b_(b), pos_(pos) {}
  uint8_t U8() {
    Need(1);
    return b_[pos_++];
  }
  int32_t I32() {
    Need(4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(b_[pos_++]) << (8 * i);
    return static_cast<int32_t>(v);
  }
  double F64() {
    Need(8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(b_[pos_++]) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  // A count of records of at least minBytes each: no more than the rest can hold.
  size_t Count(size_t minBytes) {
    const int32_t n = I32();
    if (n < 0 || static_cast<size_t>(n) * minBytes > b_.size() - pos_) throw Damaged{};
    return static_cast<size_t>(n);
  }
  std::string Text() {
    const size_t n = Count(1);
    if (n > kMaxText) throw Damaged{};
    std::string s(reinterpret_cast<const char*>(b_.data() + pos_), n);
    pos_ += n;
    return s;
  }
  std::vector<uint8_t> Bytes() {
    const size_t n = Count(1);
    std::vector<uint8_t> v(b_.begin() + static_cast<std::ptrdiff_t>(pos_),
                           b_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
    pos_ += n;
    return v;
  }
  SUPoint3D Point() {
    SUPoint3D p;
    p.x = F64();
    p.y = F64();
    p.z = F64();
    return p;
  }
  SUColor Color() {
    SUColor c;
    c.red = U8();
    c.green = U8();
    c.blue = U8();
    c.alpha = U8();
    return c;
  }
  bool AtEnd() const { return pos_ == b_.size(); }

 private:
  void Need(size_t n) const {
    if (b_.size() - pos_ < n) throw Damaged{};
  }
  const std::vector<uint8_t>& b_;
  size_t pos_;
};

template <typename T>
T* At(std::vector<std::unique_ptr<T>>& v, int32_t i) {
  if (i == -1) return nullptr;
  if (i < 0 || static_cast<size_t>(i) >= v.size()) throw Damaged{};
  return v[static_cast<size_t>(i)].get();
}

void ReadElement(Reader& r, Model& m, Element& e) {
  e.layer = At(m.layers, r.I32());
  e.material = At(m.materials, r.I32());
}

void ReadLoop(Reader& r, Loop& l) {
  const size_t n = r.Count(24);
  for (size_t i = 0; i < n; ++i) {
    auto v = std::make_unique<Vertex>();
    v->p = r.Point();
    l.vertices.push_back(std::move(v));
  }
}

void ReadEntities(Reader& r, Model& m, Entities& es, int depth) {
  if (depth > kMaxDepth) throw Damaged{};
  const size_t faces = r.Count(24);
  for (size_t i = 0; i < faces; ++i) {
    auto f = std::make_unique<Face>();
    ReadElement(r, m, *f);
    f->front = At(m.materials, r.I32());
    f->back = At(m.materials, r.I32());
    ReadLoop(r, f->outer);
    const size_t inner = r.Count(4);
    for (size_t k = 0; k < inner; ++k) {
      auto l = std::make_unique<Loop>();
      ReadLoop(r, *l);
      f->inner.push_back(std::move(l));
    }
    es.faces.push_back(std::move(f));
  }
  const size_t edges = r.Count(61);
  for (size_t i = 0; i < edges; ++i) {
    auto e = std::make_unique<Edge>();
    ReadElement(r, m, *e);
    e->start.p = r.Point();
    e->end.p = r.Point();
    e->hasColor = r.U8() != 0;
    e->color = r.Color();
    es.edges.push_back(std::move(e));
  }
  const size_t curves = r.Count(4);
  for (size_t i = 0; i < curves; ++i) {
    auto c = std::make_unique<Curve>();
    const size_t n = r.Count(4);
    for (size_t k = 0; k < n; ++k) {
      Edge* e = At(es.edges, r.I32());
      // An edge belongs to one curve at most.
      if (!e || e->curve) throw Damaged{};
      e->curve = c.get();
      c->edges.push_back(e);
    }
    es.curves.push_back(std::move(c));
  }
  const size_t groups = r.Count(8 + 4 + 128 + 20);
  for (size_t i = 0; i < groups; ++i) {
    auto g = std::make_unique<Group>();
    ReadElement(r, m, *g);
    g->name = r.Text();
    for (double& v : g->transform.values) v = r.F64();
    ReadEntities(r, m, g->entities, depth + 1);
    es.groups.push_back(std::move(g));
  }
  const size_t instances = r.Count(12 + 128);
  for (size_t i = 0; i < instances; ++i) {
    auto in = std::make_unique<Instance>();
    ReadElement(r, m, *in);
    in->definition = At(m.definitions, r.I32());
    if (!in->definition) throw Damaged{};
    for (double& v : in->transform.values) v = r.F64();
    es.instances.push_back(std::move(in));
  }
}

}  // namespace

SUResult SaveModel(const Model& m, const std::string& path, int32_t version) {
  Writer w;
  w.U8(14);
  w.Out() += kSignature;
  w.Out() += kMarker;
  w.I32(version);
  Indexes ix;
  for (const auto& x : m.materials) ix.materials[x.get()] = static_cast<int32_t>(ix.materials.size());
  for (const auto& x : m.layers) ix.layers[x.get()] = static_cast<int32_t>(ix.layers.size());
  for (const auto& x : m.definitions) ix.definitions[x.get()] = static_cast<int32_t>(ix.definitions.size());
  w.I32(m.units);
  for (const SUPoint3D& p : {m.camera.eye, m.camera.target}) w.Point(p);
  w.Point({m.camera.up.x, m.camera.up.y, m.camera.up.z});
  w.I32(static_cast<int32_t>(m.options.size()));
  for (const auto& o : m.options) {
    w.Text(o->name);
    w.I32(static_cast<int32_t>(o->values.size()));
    for (const auto& [k, v] : o->values) {
      w.Text(k);
      w.I32(v);
    }
  }
  w.I32(static_cast<int32_t>(m.materials.size()));
  for (const auto& x : m.materials) {
    w.Text(x->name);
    w.I32(x->type);
    w.U8(x->hasColor);
    w.Color(x->color);
    w.U8(x->useOpacity);
    w.F64(x->opacity);
    w.U8(x->texture != nullptr);
    if (x->texture) {
      w.Text(x->texture->fileName);
      w.I32(static_cast<int32_t>(x->texture->width));
      w.I32(static_cast<int32_t>(x->texture->height));
      w.F64(x->texture->sScale);
      w.F64(x->texture->tScale);
      w.Bytes(x->texture->bytes);
    }
  }
  w.I32(static_cast<int32_t>(m.layers.size()));
  for (const auto& x : m.layers) {
    w.Text(x->name);
    w.I32(ix.Of(x->material));
    w.U8(x->visible);
  }
  // Definitions first by name, then their entities: an instance may use a
  // definition listed after its own.
  w.I32(static_cast<int32_t>(m.definitions.size()));
  for (const auto& x : m.definitions) w.Text(x->name);
  for (const auto& x : m.definitions) WriteEntities(w, ix, x->entities);
  WriteEntities(w, ix, m.entities);

  // A file that is there stays whole until the new one is complete.
  const std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return SU_ERROR_SERIALIZATION;
    out.write(w.Out().data(), static_cast<std::streamsize>(w.Out().size()));
    if (!out.good()) return SU_ERROR_SERIALIZATION;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return SU_ERROR_SERIALIZATION;
  }
  return SU_ERROR_NONE;
}

SUResult LoadModel(const std::string& path, std::unique_ptr<Model>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return SU_ERROR_SERIALIZATION;
  const std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (b.size() >= 3 && std::memcmp(b.data(), kSketchUpSignature, 3) == 0) return SU_ERROR_MODEL_VERSION;
  if (b.size() < kHeaderBytes || b[0] != 14 || std::memcmp(b.data() + 1, kSignature, 14) != 0 ||
      std::memcmp(b.data() + 15, kMarker, 8) != 0)
    return SU_ERROR_SERIALIZATION;
  try {
    Reader r(b, 23);
    const int32_t version = r.I32();
    if (version < SUModelVersion_SU7 || version > SUModelVersion_SU2015) return SU_ERROR_MODEL_VERSION;
    auto m = std::make_unique<Model>();
    m->major = kVersionMajor[version - SUModelVersion_SU7];
    m->units = r.I32();
    if (m->units < SUModelUnits_Inches || m->units > SUModelUnits_Meters) throw Damaged{};
    m->camera.eye = r.Point();
    m->camera.target = r.Point();
    const SUPoint3D up = r.Point();
    m->camera.up = {up.x, up.y, up.z};
    m->options.clear();
    const size_t options = r.Count(8);
    for (size_t i = 0; i < options; ++i) {
      auto o = std::make_unique<OptionsProvider>();
      o->name = r.Text();
      const size_t n = r.Count(8);
      for (size_t k = 0; k < n; ++k) {
        std::string key = r.Text();
        o->values.emplace_back(std::move(key), r.I32());
      }
      m->options.push_back(std::move(o));
    }
    const size_t materials = r.Count(23);
    for (size_t i = 0; i < materials; ++i) {
      auto x = std::make_unique<Material>();
      x->name = r.Text();
      x->type = r.I32();
      x->hasColor = r.U8() != 0;
      x->color = r.Color();
      x->useOpacity = r.U8() != 0;
      x->opacity = r.F64();
      if (r.U8()) {
        x->texture = std::make_unique<Texture>();
        x->texture->fileName = r.Text();
        const int32_t w = r.I32(), h = r.I32();
        if (w < 0 || h < 0) throw Damaged{};
        x->texture->width = static_cast<size_t>(w);
        x->texture->height = static_cast<size_t>(h);
        x->texture->sScale = r.F64();
        x->texture->tScale = r.F64();
        x->texture->bytes = r.Bytes();
      }
      m->materials.push_back(std::move(x));
    }
    const size_t layers = r.Count(9);
    for (size_t i = 0; i < layers; ++i) {
      auto x = std::make_unique<Layer>();
      x->name = r.Text();
      x->material = At(m->materials, r.I32());
      x->visible = r.U8() != 0;
      m->layers.push_back(std::move(x));
    }
    const size_t definitions = r.Count(4);
    for (size_t i = 0; i < definitions; ++i) {
      m->definitions.push_back(std::make_unique<Definition>());
      m->definitions.back()->name = r.Text();
    }
    for (auto& d : m->definitions) ReadEntities(r, *m, d->entities, 0);
    ReadEntities(r, *m, m->entities, 0);
    if (!r.AtEnd()) throw Damaged{};
    out = std::move(m);
    return SU_ERROR_NONE;
  } catch (const Damaged&) {
    return SU_ERROR_SERIALIZATION;
  } catch (const std::bad_alloc&) {
    return SU_ERROR_SERIALIZATION;
  }
}

}  // namespace skp
