// Enhanced metafiles from the clipboard or a file: the record reader, the
// player with its own device-context state (drawing onto an image and
// handing every record to a visitor) and the paste's two passes.
//
// Input: one metafile whole.
// Seeds: a picture the clipboard copy's metafile device writes (pens,
// lines, a pixel, polygons) and a print job's page the page recorder
// writes.
//
// Checks: the player never claims more records than the bytes hold; a
// metafile the player reads whole measures; a paste that fails adds no
// entity; a paste never adds entities to a drawing from bytes the player
// calls damaged.
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "database/layers.h"
#include "exchange/clipboard/metafile_paste.h"
#include "fuzz_support.h"
#include "platform/emf_dc_player.h"
#include "platform/emf_device.h"
#include "platform/emf_recorder.h"

using namespace krvn;
using namespace krvn::fuzz;

namespace {

int64_t CountEntities() {
  ModeRecord m;
  mode_init(m);
  mode_lyr(m, 2);
  int64_t n = 0;
  lgl_addr a;
  EntRecord e;
  for (ent_first(a, m); !isnil(a) && ent_get(e, a, false) && n < 1000000; ++n) {
    const EntRecord current = e;
    ent_next(a, current, m);
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Start([] {
    platform::EmfDevice clip(2000, 1000);
    clip.SetPen(0x0000FF, 30, platform::PenCap::Round, {});
    clip.MoveTo({10, -10});
    const platform::DevPoint line[] = {{500, -400}, {1500, -900}};
    clip.PolylineTo(line, 2);
    clip.SetPixel({700, -700}, 0x00FF00);
    const platform::DevPoint square[] = {{100, -100}, {400, -100}, {400, -400}, {100, -400}};
    const int32_t counts[] = {4};
    clip.FillPolyPolygon(square, counts, 1, true, true);
    Seed("clip.emf", clip.Finish());
    platform::EmfRecorder page(400, 300, 96, 96);
    page.SetPen(0, 3, platform::PenCap::Flat, {});
    page.MoveTo({0, 0});
    page.PolylineTo(line, 2);
    page.FillRect(10, 10, 50, 50, 0xFF0000);
    Seed("page.emf", page.TakeMetafiles().front());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetCase();
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  uint32_t visited = 0;
  platform::EmfPlayResult played;
  {
    QPainter painter(&image);
    played = platform::PlayEmfWithState(bytes, &painter, QRectF(0, 0, 64, 48),
                                        [&visited](const platform::EmfRecordView& r, const platform::EmfDcState&) {
                                          ++visited;
                                          return r.Size() >= 8;
                                        });
  }
  Check(played.records == visited, "the player counted other records than it delivered");
  Check(uint64_t{played.records} * 8 <= size, "more records than the bytes can hold");

  TKVMemoryStream stream;
  TKVAddrSpace space;
  if (!addrSpcCreate("emffuzz", &space, &stream)) return 0;
  SetActiveAddrSpace(&space);
  LyrRecord layer;
  if (lyr_new(layer) == 0) SetSavevarCurrentLayer(layer.addr);

  MetafileExtents ext;
  bool hasText = false;
  const bool measured = PasteMetafile(bytes, point{0, 0, 0}, ext, 1.0, hasText, true, false);
  Check(CountEntities() == 0, "the measuring pass stored entities");
  if (played.whole) Check(measured, "a sound metafile did not measure");
  const bool pasted = PasteMetafile(bytes, point{100, 100, 0}, ext, 4.0, hasText, false, false);
  if (!pasted) Check(CountEntities() == 0, "a failed paste stored entities");
  if (!played.whole) Check(CountEntities() == 0, "a damaged metafile stored entities");
  SetActiveAddrSpace(nullptr);
  // The stream is this frame's: closing must not delete it.
  addrSpcClose(&space, false, false);
  return 0;
}
