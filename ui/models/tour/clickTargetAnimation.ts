// The click hint: a 500 px scene at 60 frames per second, 316 frames, of
// three shape layers: a pulsing white dot and two rings that widen and fade
// in turn.
const FRAMES = 316;
const ease = { i: { x: [0.25], y: [1] }, o: { x: [0.45], y: [0] } };
const still = (k: unknown) => ({ a: 0, k });
const keys = (frames: [number, number[]][]) => ({
  a: 1,
  k: frames.map(([t, s], n) => (n < frames.length - 1 ? { t, s, ...ease } : { t, s })),
});

function layer(index: number, name: string, size: number, shape: object[], scale: object, opacity: object) {
  return {
    ddd: 0,
    ind: index,
    ty: 4,
    nm: name,
    sr: 1,
    ks: { o: opacity, r: still(0), p: still([250, 250, 0]), a: still([0, 0, 0]), s: scale },
    ao: 0,
    shapes: [
      {
        ty: "gr",
        nm: name,
        it: [
          { ty: "el", nm: "circle", d: 1, p: still([0, 0]), s: still([size, size]) },
          ...shape,
          {
            ty: "tr",
            p: still([0, 0]),
            a: still([0, 0]),
            s: still([100, 100]),
            r: still(0),
            o: still(100),
            sk: still(0),
            sa: still(0),
          },
        ],
      },
    ],
    ip: 0,
    op: FRAMES,
    st: 0,
    bm: 0,
  };
}

// A ring that widens from the dot and fades, once per cycle of 158 frames,
// starting at `from`.
function ring(index: number, from: number) {
  const cycle = [0, 158].map((c) => c + from).filter((t) => t < FRAMES);
  const scale: [number, number[]][] = [];
  const opacity: [number, number[]][] = [];
  for (const t of cycle) {
    scale.push([t, [25, 25, 100]], [Math.min(t + 110, FRAMES), [100, 100, 100]]);
    opacity.push([t, [0]], [t + 8, [90]], [Math.min(t + 110, FRAMES), [0]]);
  }
  return layer(
    index,
    `ring ${index}`,
    460,
    [{ ty: "st", nm: "line", c: still([1, 1, 1, 1]), o: still(100), w: still(14), lc: 2, lj: 2 }],
    keys(scale),
    keys(opacity),
  );
}

const dotScale: [number, number[]][] = [
  [0, [100, 100, 100]],
  [40, [82, 82, 100]],
  [79, [100, 100, 100]],
  [118, [82, 82, 100]],
  [158, [100, 100, 100]],
  [198, [82, 82, 100]],
  [237, [100, 100, 100]],
  [276, [82, 82, 100]],
  [FRAMES, [100, 100, 100]],
];

export const clickTargetAnimation = {
  v: "5.7.4",
  fr: 60,
  ip: 0,
  op: FRAMES,
  w: 500,
  h: 500,
  nm: "click target",
  ddd: 0,
  assets: [],
  layers: [
    layer(1, "dot", 110, [{ ty: "fl", nm: "fill", c: still([1, 1, 1, 1]), o: still(70), r: 1 }], keys(dotScale), still(100)),
    ring(2, 0),
    ring(3, 79),
  ],
};
