import { useTranslation } from "react-i18next";

import { pageSettings } from "../../api/config";
import { CheckCircleIcon, CloseIcon, WarningIcon } from "../../components/icons";
import { LoadingSvg } from "../../components/LoadingSvg";
import { Modal } from "../../components/Modal";
import { openUrl, osFacts } from "../../native/shell";
import { useMainPageContext } from "../main/MainPageContext";
import { hasProblem, installGuideUrl, runningRemedy, runningText } from "./diagnosisRules";
import { useDiagnosis } from "./useDiagnosis";

function openInstallGuide() {
  const url = installGuideUrl(osFacts().platform, pageSettings().DOCKER_DOCS_URL);
  if (url) void openUrl(url);
}

const passed = (
  <CheckCircleIcon
    width={20}
    height={20}
    role="img"
    aria-hidden={false}
    aria-label="passed"
    className="shrink-0 text-[#34FDAD]"
  />
);
const failing = (
  <WarningIcon width={20} height={20} role="img" aria-hidden={false} aria-label="failing" className="shrink-0 text-[#FFAB00]" />
);

const remedyButton =
  "shrink-0 rounded-lg bg-primary px-3 py-1.5 text-xs font-medium text-white hover:bg-primary-dark disabled:cursor-not-allowed disabled:opacity-40";

// Why this computer cannot take jobs, with the remedies the page can start.
export function ErrorDiagnosis() {
  const { t } = useTranslation();
  const { dockerStatus } = useMainPageContext();
  const { flags, open, close, startDocker } = useDiagnosis(dockerStatus);
  const problem = hasProblem(flags, dockerStatus);
  const remedy = runningRemedy(flags, dockerStatus);
  const running = runningText(flags, dockerStatus);

  return (
    <>
      {problem && (
        <button
          type="button"
          data-testid="diagnosis-button"
          aria-label={t("diagnosis.label.error_diagnosis")}
          onClick={open}
          className="fixed right-2 bottom-2 z-30 flex h-14 w-14 items-center justify-center"
        >
          <span className="animate-ring absolute inset-0 rounded-full border-4 border-[#FFAB00]" />
          <span className="relative flex h-14 w-14 items-center justify-center rounded-full bg-[#FFAB00] text-white shadow-lg">
            <WarningIcon width={26} height={26} />
          </span>
        </button>
      )}
      <Modal
        open={flags.open}
        onDismiss={close}
        label={t("diagnosis.label.error_diagnosis")}
        surface="bg-[#18181D]"
        className="flex max-h-[80vh] w-[400px] flex-col gap-4 overflow-y-auto p-5 text-white"
      >
        <div className="flex items-center justify-between">
          <h2 className="text-base font-semibold">{t("diagnosis.label.error_diagnosis")}</h2>
          <button type="button" onClick={close} className="rounded-full p-1 text-white/70 hover:bg-white/10 hover:text-white">
            <CloseIcon width={20} height={20} role="img" aria-hidden={false} aria-label="close" />
          </button>
        </div>
        <ul className="flex flex-col gap-2 text-sm">
          <li
            data-testid="check-internet"
            data-passed={flags.online}
            className="flex min-h-12 items-center justify-between gap-3 rounded-xl bg-white/5 px-4 py-2"
          >
            <span>{t(flags.online ? "diagnosis.label.internet_reachable" : "diagnosis.label.internet_not_reachable")}</span>
            {flags.online ? passed : failing}
          </li>
          <li
            data-testid="check-installed"
            data-passed={flags.installed}
            className="flex min-h-12 items-center justify-between gap-3 rounded-xl bg-white/5 px-4 py-2"
          >
            <span className="flex items-center gap-2">
              {!flags.installed && failing}
              {t(flags.installed ? "diagnosis.label.docker_installed" : "diagnosis.label.docker_not_installed")}
            </span>
            {flags.installed ? (
              passed
            ) : (
              <button type="button" className={remedyButton} onClick={openInstallGuide}>
                {t("diagnosis.label.docker_not_installed_button")}
              </button>
            )}
          </li>
          <li
            data-testid="check-running"
            data-passed={dockerStatus === "ready"}
            className="flex min-h-12 items-center justify-between gap-3 rounded-xl bg-white/5 px-4 py-2"
          >
            <span className="flex min-w-0 items-center gap-2">
              {dockerStatus !== "ready" && failing}
              <span className="flex min-w-0 flex-col gap-0.5 break-words">
                <span>{t(running.text.key, running.text.values)}</span>
                {running.hint && (
                  <span data-testid="running-hint" className="text-xs text-white/60">
                    {t(running.hint.key, running.hint.values)}
                  </span>
                )}
              </span>
            </span>
            {remedy === "busy" && <LoadingSvg className="h-5 w-5 shrink-0" />}
            {remedy === "passed" && passed}
            {remedy === "start-button" && (
              <button type="button" className={remedyButton} disabled={!flags.installed} onClick={() => void startDocker()}>
                {t("diagnosis.label.docker_not_started_button")}
              </button>
            )}
          </li>
        </ul>
        <p
          data-testid="diagnosis-summary"
          className={`rounded-xl px-4 py-3 text-xs ${problem ? "bg-[#FFAB00]/10 text-[#FFAB00]" : "bg-primary/10 font-medium text-primary"}`}
        >
          {t(problem ? "diagnosis.label.has_problem" : "diagnosis.label.no_problem_found")}
        </p>
      </Modal>
    </>
  );
}
