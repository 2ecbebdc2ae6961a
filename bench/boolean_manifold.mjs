// The reference side of boolean_bench in Manifold (npm manifold-3d, its
// WebAssembly build, one thread): the difference of the same two spheres
// as BM_Difference builds them, timed over the subtraction and the read of
// its result mesh (Manifold evaluates lazily; the read forces the work).
// The meshes are built before the clock starts, as on the other two sides.
//
// Usage: node boolean_manifold.mjs PREFIX DIV...  (PREFIX: the folder whose
// node_modules holds manifold-3d)
// Prints one JSON object a line: {"div", "faces", "result_faces", "manifold_ms"}.
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [prefix, ...divArgs] = process.argv.slice(2);
const { default: Module } = await import(
  pathToFileURL(path.join(path.resolve(prefix), 'node_modules', 'manifold-3d', 'manifold.js')).href);

const kRadius = 1000;

// The latitude-longitude sphere of the benchmark: the north pole, the
// rings, the south pole; pole rows triangles, the others split quads,
// wound outward.
function sphere(cx, div) {
  const P = (i, j) => {
    const th = (Math.PI * i) / div, ph = (2 * Math.PI * (j % div)) / div;
    return [cx + kRadius * Math.sin(th) * Math.cos(ph), kRadius * Math.sin(th) * Math.sin(ph), kRadius * Math.cos(th)];
  };
  const V = (i, j) => (i === 0 ? 0 : i === div ? 1 + (div - 1) * div : 1 + (i - 1) * div + (j % div));
  const verts = [P(0, 0)];
  for (let i = 1; i < div; ++i) for (let j = 0; j < div; ++j) verts.push(P(i, j));
  verts.push(P(div, 0));
  const tris = [];
  for (let i = 0; i < div; ++i) {
    for (let j = 0; j < div; ++j) {
      if (i > 0) tris.push(V(i, j), V(i + 1, j), V(i, j + 1));
      if (i < div - 1) tris.push(V(i, j + 1), V(i + 1, j), V(i + 1, j + 1));
    }
  }
  return { vertProperties: Float32Array.from(verts.flat()), triVerts: Uint32Array.from(tris) };
}

function cpuMs() {
  const u = process.cpuUsage();
  return (u.user + u.system) / 1000;
}

const wasm = await Module();
wasm.setup();
const { Manifold, Mesh } = wasm;

for (const arg of divArgs) {
  const div = Number(arg);
  const a = new Manifold(new Mesh({ numProp: 3, ...sphere(0, div) }));
  const b = new Manifold(new Mesh({ numProp: 3, ...sphere(600, div) }));
  const faces = a.numTri() + b.numTri();
  // As many runs as fill about two seconds, at least five; their median.
  const times = [];
  let total = 0, resultFaces = 0;
  while (times.length < 5 || total < 2000) {
    const t0 = cpuMs();
    const r = a.subtract(b);
    const m = r.getMesh();
    const t = cpuMs() - t0;
    times.push(t);
    total += t;
    resultFaces = m.numTri;
    r.delete();
  }
  a.delete();
  b.delete();
  times.sort((x, y) => x - y);
  console.log(JSON.stringify({ div, faces, result_faces: resultFaces, manifold_ms: times[times.length >> 1] }));
}
