// The loading loop: three dots that swell and fade in turn. 56 px square,
// 114 frames at 60 frames per second.

const frames = 114;
const purple = [0.553, 0.22, 0.992, 1];
const ease = { i: { x: [0.5], y: [1] }, o: { x: [0.5], y: [0] } };

function pulse(delay: number, low: number, high: number) {
  const at = (t: number, v: number) => ({ t: (t + delay) % frames, s: [v, v, 100], ...ease });
  const keys = [at(0, low), at(19, high), at(38, low)].sort((a, b) => a.t - b.t);
  return [{ t: 0, s: keys[0].s, ...ease }, ...keys, { t: frames, s: keys[0].s }];
}

function opacity(delay: number) {
  const at = (t: number, v: number) => ({ t: (t + delay) % frames, s: [v], ...ease });
  const keys = [at(0, 35), at(19, 100), at(38, 35)].sort((a, b) => a.t - b.t);
  return [{ t: 0, s: keys[0].s, ...ease }, ...keys, { t: frames, s: keys[0].s }];
}

function dot(index: number) {
  const delay = index * 19;
  return {
    ddd: 0,
    ind: index + 1,
    ty: 4,
    nm: `dot ${index + 1}`,
    sr: 1,
    ks: {
      o: { a: 1, k: opacity(delay) },
      r: { a: 0, k: 0 },
      p: { a: 0, k: [12 + index * 16, 28, 0] },
      a: { a: 0, k: [0, 0, 0] },
      s: { a: 1, k: pulse(delay, 70, 130) },
    },
    ao: 0,
    shapes: [
      {
        ty: "gr",
        nm: "dot",
        it: [
          { ty: "el", nm: "circle", d: 1, p: { a: 0, k: [0, 0] }, s: { a: 0, k: [10, 10] } },
          { ty: "fl", nm: "fill", c: { a: 0, k: purple }, o: { a: 0, k: 100 }, r: 1 },
          {
            ty: "tr",
            p: { a: 0, k: [0, 0] },
            a: { a: 0, k: [0, 0] },
            s: { a: 0, k: [100, 100] },
            r: { a: 0, k: 0 },
            o: { a: 0, k: 100 },
          },
        ],
      },
    ],
    ip: 0,
    op: frames,
    st: 0,
    bm: 0,
  };
}

export const zevaLoading = {
  v: "5.7.4",
  fr: 60,
  ip: 0,
  op: frames,
  w: 56,
  h: 56,
  nm: "zevaLoading",
  ddd: 0,
  assets: [],
  layers: [dot(0), dot(1), dot(2)],
};
