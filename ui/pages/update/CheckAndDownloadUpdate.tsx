import { useCallback, useEffect, useImperativeHandle, useRef, useState } from "react";
import { useTranslation } from "react-i18next";

import { getErrorMessage } from "../../api/errors";
import { appPopups } from "../../components/appPopups";
import { checkUpdateRef } from "../../components/popupRefs";
import { processControl, resources } from "../../native/shell";
import { type Update, updater } from "../../native/updater";
import { useAppStore } from "../../state/appStore";
import { useJobStore } from "../../state/jobStore";
import { notify } from "../../state/notifications";
import type { PendingUpdate } from "../../state/records";
import { PendingUpdateBanner } from "./PendingUpdateBanner";
import { UpdateDialog } from "./UpdateDialog";
import { afterDownload, decideOffer, isNewVersion, unusedHandles } from "./updateRules";

// When the checks run and how long the page waits between the download and
// the install (ms); tests shorten them.
export const updateTimings = { firstCheckMs: 1_500, intervalMs: 180_000, installPauseMs: 1_000 };

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

// Keeps the application up to date: periodic and forced checks, the offer,
// the download with progress and the install once no job runs or waits.
export function CheckAndDownloadUpdate() {
  const { t, i18n } = useTranslation();
  const isMSIX = useAppStore((state) => state.isMSIX);
  const pending = useAppStore((state) => state.hasPendingUpdateInstall);
  const queuedJobs = useJobStore((state) => state.pendingJobs.length);
  const [checking, setChecking] = useState(false);
  const [downloading, setDownloading] = useState(false);
  const [installing, setInstalling] = useState(false);
  const [held, setHeld] = useState<Update | null>(null);
  const [received, setReceived] = useState(0);
  const [total, setTotal] = useState(0);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [putOff, setPutOff] = useState<string | null>(null);
  const heldRef = useRef(held);
  heldRef.current = held;
  const putOffRef = useRef(putOff);
  putOffRef.current = putOff;
  // Set while one install runs, so that no second one starts beside it.
  const installRunning = useRef(false);
  // The update whose download or install runs.
  const busyRef = useRef<Update | null>(null);
  // How often the user has answered the offer ("Later" or closing it): a
  // check asked before an answer does not open the offer again.
  const answers = useRef(0);

  const installFailed = useCallback(
    (error: unknown) => {
      console.error("error", error);
      // Nothing waits any more: the job sources take jobs again.
      useAppStore.getState().setHasPendingUpdateInstall(null);
      setInstalling(false);
      notify("error", t("update.label.install_failed", { reason: getErrorMessage(error) }));
    },
    [t],
  );

  const checkForAppUpdates = useCallback(
    async (force: boolean) => {
      const app = useAppStore.getState();
      if (app.isMSIX) return;
      setChecking(true);
      const asked = answers.current;
      try {
        const found = await updater.check();
        app.setHasUpdate(isNewVersion(found));
        const offer = decideOffer(
          found,
          {
            pendingVersion: useAppStore.getState().hasPendingUpdateInstall?.version ?? null,
            heldVersion: heldRef.current?.version ?? null,
            putOffVersion: putOffRef.current,
            answeredSinceAsked: answers.current !== asked,
          },
          force,
        );
        const inUse = [busyRef.current?.rid, (useAppStore.getState().hasPendingUpdateInstall as Update | null)?.rid];
        for (const rid of unusedHandles(
          found,
          offer,
          heldRef.current,
          inUse.filter((r): r is number => r !== undefined),
        )) {
          resources.close(rid).catch((error) => console.error("error", error));
        }
        if (offer === "pending-notice") {
          void appPopups.openAskPopup({
            title: "",
            message: t("update.label.you_already_have_pending_update_install"),
            buttons: [{ id: "close", label: t("update.label.close"), className: "bg-primary text-white" }],
          });
        } else if (offer === "offer-found" && found) {
          heldRef.current = found;
          setHeld(found);
          setDialogOpen(true);
        } else if (offer === "offer-held") {
          setDialogOpen(true);
        }
      } catch (error) {
        console.error("error", error);
      } finally {
        setChecking(false);
      }
    },
    [t],
  );

  useImperativeHandle(checkUpdateRef, () => ({ check: (force) => void checkForAppUpdates(force) }), [checkForAppUpdates]);

  useEffect(() => {
    const first = setTimeout(() => void checkForAppUpdates(false), updateTimings.firstCheckMs);
    const every = setInterval(() => void checkForAppUpdates(false), updateTimings.intervalMs);
    return () => {
      clearTimeout(first);
      clearInterval(every);
    };
  }, [putOff, isMSIX, i18n.language, checkForAppUpdates]);

  const install = useCallback(
    async (update: Update) => {
      installRunning.current = true;
      try {
        await updater.install(update);
        await processControl.restart();
      } catch (error) {
        installFailed(error);
      } finally {
        installRunning.current = false;
      }
    },
    [installFailed],
  );

  const updateNow = async () => {
    const update = heldRef.current;
    if (!update || useAppStore.getState().isMSIX) return;
    busyRef.current = update;
    setDownloading(true);
    setReceived(0);
    setTotal(0);
    try {
      await updater.download(update, (message) => {
        if (message.event === "Started" && typeof message.data.contentLength === "number") setTotal(message.data.contentLength);
        if (message.event === "Progress") setReceived((bytes) => bytes + message.data.chunkLength);
      });
    } catch (error) {
      console.error("error", error);
      busyRef.current = null;
      setDownloading(false);
      notify("error", getErrorMessage(error));
      return;
    }
    setInstalling(true);
    setDownloading(false);
    // The job sources pause before the wait, so no job can arrive and be
    // cut off by the restart.
    installRunning.current = true;
    useAppStore.getState().setHasPendingUpdateInstall(update as unknown as PendingUpdate);
    await sleep(updateTimings.installPauseMs);
    installRunning.current = false;
    if (afterDownload(useJobStore.getState().pendingJobs.length) === "install") {
      await install(update);
      busyRef.current = null;
      return;
    }
    // From here the pending install keeps the handle.
    busyRef.current = null;
    setInstalling(false);
    setDialogOpen(false);
  };

  // A pending update installs as soon as the job queue is empty.
  useEffect(() => {
    if (!pending || queuedJobs > 0 || installRunning.current) return;
    void install(pending as unknown as Update);
  }, [pending, queuedJobs, install]);

  return (
    <>
      <UpdateDialog
        open={dialogOpen}
        update={held}
        checking={checking}
        downloading={downloading}
        installing={installing}
        received={received}
        total={total}
        onUpdateNow={() => void updateNow()}
        onLater={() => {
          answers.current += 1;
          setPutOff(heldRef.current?.version ?? null);
          setDialogOpen(false);
        }}
        onDismiss={() => {
          answers.current += 1;
          setDialogOpen(false);
        }}
      />
      {pending && !installing && <PendingUpdateBanner />}
    </>
  );
}
