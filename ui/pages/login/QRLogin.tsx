import { QRCodeSVG } from "qrcode.react";
import { useTranslation } from "react-i18next";

import { getErrorMessage } from "../../api/errors";
import { useGetLoginQr } from "../../api/loginQr";
import { RetryIcon } from "../../components/icons";
import { Loading } from "../../components/Loading";
import { CardTitle } from "./CardTitle";
import { useExpiry } from "./useExpiry";
import { useHandleReceiveToken } from "./useHandleReceiveToken";
import { useLoginSocket } from "./useLoginSocket";

export const qrLogo = "/assets/logo-with-bg-rouned-CAH6JUPP.png";

function Layer({ children, label }: { children: React.ReactNode; label: string }) {
  return (
    <div
      data-layer={label}
      className="absolute inset-0 flex flex-col items-center justify-center gap-2 rounded-xl bg-black/90 px-3 text-center text-white"
    >
      {children}
    </div>
  );
}

function RetryButton({ onClick }: { onClick: () => void }) {
  return (
    <button type="button" aria-label="retry" onClick={onClick} className="rounded-full p-1.5 text-white hover:bg-white/15">
      <RetryIcon width={28} height={28} />
    </button>
  );
}

// Sign-in by a code that the network's mobile app scans.
export function QRLogin() {
  const { t } = useTranslation();
  const qr = useGetLoginQr();
  const handOver = useHandleReceiveToken();
  useLoginSocket((payload) => handOver.mutate(payload));
  const code = qr.data?.deviceQRCode;
  // The cache keeps an equal result as the same object.
  const expired = useExpiry(qr.data);
  const retry = () => void qr.refetch();

  return (
    <div className="flex h-full flex-col items-center justify-center gap-3 text-center">
      <CardTitle text={t("login.label.scan_qr_code")} />
      <p className="max-w-[240px] text-xs leading-5 text-ink/60">{t("login.label.use_zeva_ai_mobile_app")}</p>
      <div className="relative mt-2 h-[168px] w-[168px] rounded-xl bg-white p-[10px] shadow-[0_6px_24px_rgba(141,56,253,0.14)]">
        {code && (
          <QRCodeSVG
            data-testid="login-qr"
            value={`pontel-login:${code}`}
            size={148}
            level="L"
            marginSize={0}
            bgColor="#FFFFFF"
            fgColor="#000000"
            imageSettings={{ src: qrLogo, width: 37, height: 37, excavate: false }}
          />
        )}
        {expired && (
          <Layer label="expired">
            <RetryButton onClick={retry} />
            <span className="text-sm">{t("login.label.qr_expired")}</span>
          </Layer>
        )}
        {qr.isError && (
          <Layer label="error">
            <RetryButton onClick={retry} />
            <span className="line-clamp-4 text-xs leading-4 break-words">{getErrorMessage(qr.error)}</span>
          </Layer>
        )}
        {(qr.isFetching || handOver.isPending) && (
          <Layer label="busy">
            <Loading size={40} />
          </Layer>
        )}
      </div>
      <p className="mt-1 text-xs font-medium text-primary">{t("login.label.how_to_scan_qr_code")}</p>
    </div>
  );
}
