// The first picture of a large drawing without listing all of it: the
// entities of the layers a redraw draws, found by one walk of the store in
// file order that reads of a bare line only its head and its two ends, and
// leaves out the lines that lie clear of the view. What is left is drawn by
// the redraw in layer and chain order, as the whole walk draws it, so the
// picture is the same; the display list then holds only what a box around
// the view can show, and is marked so (kDLListedBox) until a walk builds it
// whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/lgl_addr.h"
#include "core/point.h"
#include "database/kept_lines.h"

namespace krvn {

struct TKVAddrSpace;
class KVDispList;
struct DLLayerExtents;

// The incomplete mark of a list that holds every entity that can show in
// its box (KVDispList::listed_min/max) and none outside it. Every reader
// that wants the whole drawing sees the list as incomplete; a redraw whose
// view lies in the box may still replay it.
inline constexpr uint8_t kDLListedBox = 2;

// From this many entities on the layers a redraw draws, its first walk
// into an empty list lists only what the view can show; tests lower it.
extern int32_t first_view_walk_from;

// How far a line's picture may reach past its ends on the screen, in
// pixels: the heaviest weight (255) draws at most that many pixels wide,
// taken twice over.
inline constexpr double kLineReachPixels = 512;

// The box of list coordinates (a plan view's drawing coordinates) around
// the view box lo..hi, at pixel drawing units a pixel, that a first-view
// walk lists: the view widened by the reach of a line and by half its
// larger side more each way, so that a pan of up to half a view still
// finds all it shows in the list.
void first_view_box(Point2D lo, Point2D hi, double pixel, Point2D& boxMin, Point2D& boxMax);

// Whether a list marked kDLListedBox holds all that the view lo..hi can
// show: the view widened by the reach of a line lies in the list's box.
bool dl_box_holds_view(const KVDispList& l, Point2D lo, Point2D hi, double pixel);

// Whether the stored extents of every layer that holds entities lie inside
// boxMin..boxMax: then no line of theirs lies clear of the box, and a walk
// of the heads would only find every entity again. Extents that lag behind
// what a layer holds cost only that walk of the whole drawing, which lists
// everything.
bool first_view_box_holds_layers(TKVAddrSpace* space, const std::vector<lgl_addr>& layers, Point2D boxMin,
                                 Point2D boxMax);

// The entities of each chain (chains[i] starts the chain of layers[i]'s
// entities) that may draw anything inside boxMin..boxMax, in chain order:
// every entity but a bare line (a line without attributes) whose ends and
// overshoot keep it clear of the box. False, with hits left empty, when a
// chain cannot be walked whole to its nil link or holds another number of
// entities, or ends on another, than its layer's record says: the caller
// then walks the chains itself. leftOut: the lines left out. With
// measured, the extents of each layer all of whose entities are bare lines
// are added to it, measured as the whole walk measures them (DLWalkedExtents).
// With chains, every entity of each chain too, in chain order, as the walk
// with a box without bounds finds them; with lines as well, their lines
// read aside (KeptLines::Begin) behind the walk, still being read when it
// returns, and stopped where chains are not found.
bool first_view_hits(TKVAddrSpace* space, const std::vector<lgl_addr>& layers, Point2D boxMin, Point2D boxMax,
                     std::vector<std::vector<lgl_addr>>& hits, int64_t& leftOut,
                     std::vector<DLLayerExtents>* measured = nullptr,
                     std::vector<std::vector<lgl_addr>>* chains = nullptr, KeptLines* lines = nullptr);

// The chains of a first view's walk, kept for the walk of the whole
// drawing that follows once a pan or zoom leaves the box: at ten million
// lines, walking the store in file order again cost that walk a second.
// Kept for one space and one list of layers, they hold while the layers'
// records and the links of their entities are as the walk found them;
// taking them gives them up.
// clock: the store's write clock the chains were found at; by default now.
// Taking them gives that clock too. Their lines go with them, less those
// on pages written since; taking them waits for lines still being read.
void first_view_keep_chains(const TKVAddrSpace* space, const std::vector<lgl_addr>& layers,
                            std::vector<std::vector<lgl_addr>>&& chains, const uint64_t* clock = nullptr,
                            std::unique_ptr<KeptLines> lines = nullptr);
bool first_view_take_chains(TKVAddrSpace* space, const std::vector<lgl_addr>& layers,
                            std::vector<std::vector<lgl_addr>>& chains, uint64_t* clock = nullptr,
                            std::unique_ptr<KeptLines>* lines = nullptr);
// The entities of the kept chains whose lines are still to be read aside.
size_t first_view_lines_left();
// Chains taken since start-up.
int64_t FirstViewChainsTaken();
// The same addresses in the same order (two walks' lists of layers).
bool first_view_same_layers(const std::vector<lgl_addr>& a, const std::vector<lgl_addr>& b);

}  // namespace krvn
