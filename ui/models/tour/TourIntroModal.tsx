import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";

import { layers } from "../../components/layers";

// The welcome question; it cannot be dismissed, only started.
export function TourIntroModal({ isOpen, handleActiveTour }: { isOpen: boolean; handleActiveTour: () => void }) {
  const { t } = useTranslation();
  const [visible, setVisible] = useState(false);
  useEffect(() => {
    if (!isOpen) return setVisible(false);
    const frame = requestAnimationFrame(() => setVisible(true));
    return () => cancelAnimationFrame(frame);
  }, [isOpen]);
  if (!isOpen) return null;
  return (
    <div
      className={`fixed inset-0 ${layers.tourIntro} flex items-center justify-center bg-black/80 transition-opacity duration-300 ${visible ? "opacity-100" : "opacity-0"}`}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={t("tour.label.welcome_to_zeva_ai_pc")}
        className="grid h-[70%] w-[70%] grid-cols-[55fr_45fr] overflow-hidden rounded-[32px] bg-white bg-cover bg-center shadow-2xl"
        style={{ backgroundImage: "url(/assets/images/background/background-tour-popup.png)" }}
      >
        <div className="flex min-h-0 flex-col justify-center gap-4 py-10 pr-4 pl-12">
          <p className="text-sm font-medium text-primary">{t("tour.label.ready_to_start")}</p>
          <h2
            className="bg-clip-text text-[32px] leading-[1.15] font-bold text-transparent"
            style={{ backgroundImage: "linear-gradient(90deg, #03012b, #830bf8, #01cfe7)" }}
          >
            {t("tour.label.welcome_to_zeva_ai_pc")}
          </h2>
          <p className="text-sm leading-7 whitespace-pre-line text-ink/80">{t("tour.label.welcome_to_zeva_ai_pc_description")}</p>
          <button
            type="button"
            onClick={handleActiveTour}
            className="mt-2 h-11 w-fit rounded-full bg-primary px-8 text-sm font-medium text-white shadow-[0_8px_24px_rgba(141,56,253,0.35)] hover:bg-primary-dark"
          >
            {t("tour.label.get_started")}
          </button>
        </div>
        <div className="flex min-h-0 items-center justify-center p-8">
          <img src="/assets/images/models.png" alt="" className="max-h-full max-w-full object-contain" />
        </div>
      </div>
    </div>
  );
}
