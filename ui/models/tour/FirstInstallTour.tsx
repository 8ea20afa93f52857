import { useEffect, useMemo, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { useLocation } from "react-router";

import { ChevronRightIcon } from "../../components/icons";
import { layers } from "../../components/layers";
import { useAppStore } from "../../state/appStore";
import { defaultModelId } from "../defaultModel";
import { useListModel } from "../listModel";
import { HighlightTour } from "./HighlightTour";
import { currentStepIndex, introDecision, TOUR_MARK_KEY, tourSteps } from "./tourRules";
import { TourIntroModal } from "./TourIntroModal";

const writeMark = () => window.localStorage.setItem(TOUR_MARK_KEY, new Date().toLocaleString());

// Welcomes a member without the default model once, and leads them to its
// install button.
export function FirstInstallTour() {
  const { t, i18n } = useTranslation();
  const { pathname } = useLocation();
  const { data } = useListModel();
  const hasUpdate = useAppStore((state) => state.hasUpdate);
  const [introOpen, setIntroOpen] = useState(false);
  const [active, setActive] = useState(false);

  useEffect(() => {
    const decision = introDecision(hasUpdate, data, defaultModelId(), window.localStorage.getItem(TOUR_MARK_KEY) !== null);
    if (decision === "wait") return;
    writeMark();
    if (decision === "open") setIntroOpen(true);
  }, [data, hasUpdate]);

  // Rebuilt whenever the route or the language changes.
  const language = i18n.language;
  const steps = useMemo(() => tourSteps(pathname, (key) => t(key, { lng: language }), defaultModelId()), [pathname, t, language]);
  const current = currentStepIndex(steps);

  // The tour starts 500 ms after "Get Started"; a tour left before then
  // never starts.
  const startTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(startTimer.current), []);
  const start = () => {
    setIntroOpen(false);
    clearTimeout(startTimer.current);
    startTimer.current = setTimeout(() => setActive(true), 500);
  };

  return (
    <>
      <TourIntroModal isOpen={introOpen} handleActiveTour={start} />
      {active && current >= 0 && (
        <>
          <HighlightTour steps={steps} isActive={active} currentStep={current} onTourEnd={() => setActive(false)} />
          <button
            type="button"
            onClick={() => setActive(false)}
            className={`fixed right-6 bottom-6 ${layers.tourSkip} inline-flex items-center gap-1 rounded-full bg-white/95 py-2 pr-3 pl-4 text-sm font-medium text-ink shadow-lg hover:bg-white`}
          >
            {t("tour.label.skip")}
            <ChevronRightIcon width={16} height={16} />
          </button>
        </>
      )}
    </>
  );
}
