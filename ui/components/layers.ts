// The stacking order of the page's overlays, lowest first: a question
// stands above every other dialog and the first-install tour with its
// Skip button, and the notices, whose clicks only dismiss them, above all.
// The class names are written out whole for the style sheet's scan.
export const layers = {
  dialog: "z-40",
  tourIntro: "z-[55]",
  tour: "z-[65]",
  tourSkip: "z-[70]",
  question: "z-[75]",
  notices: "z-[80]",
} as const;
