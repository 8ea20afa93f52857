import { AccountIcon, QrCodeIcon } from "../../components/icons";

export type LoginType = "qr" | "account";

// The sign-in card's corner tab: a 107 px triangle in the primary colour
// with a pictogram of the other mode; a click switches to that mode.
export function LoginTypeIcon({ loginType, onClick, label }: { loginType: LoginType; onClick: () => void; label: string }) {
  const Pictogram = loginType === "qr" ? AccountIcon : QrCodeIcon;
  return (
    <button
      type="button"
      aria-label={label}
      data-testid="login-type-toggle"
      onClick={onClick}
      className="absolute top-0 right-0 h-[107px] w-[107px] cursor-pointer overflow-hidden rounded-tr-2xl"
      style={{ clipPath: "polygon(0 0, 100% 0, 100% 100%)" }}
    >
      <span className="absolute inset-0 bg-gradient-to-bl from-[#A45BFF] to-primary" />
      <Pictogram width={34} height={34} strokeWidth={1.8} className="absolute top-[14px] right-[14px] text-white" />
    </button>
  );
}
