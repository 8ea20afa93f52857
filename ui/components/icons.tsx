// The page's line drawings, 24 x 24, in the current text colour.
import type { SVGProps } from "react";

type IconProps = SVGProps<SVGSVGElement>;

function Icon(props: IconProps) {
  return (
    <svg
      viewBox="0 0 24 24"
      width={24}
      height={24}
      fill="none"
      stroke="currentColor"
      strokeWidth={1.7}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      {...props}
    />
  );
}

export function TrainIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <rect x="5" y="5" width="14" height="14" rx="2.5" />
      <rect x="9" y="9" width="6" height="6" rx="1" />
      <path d="M9 2v3M15 2v3M9 19v3M15 19v3M2 9h3M2 15h3M19 9h3M19 15h3" />
    </Icon>
  );
}

export function ModelsIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M12 2.8 20 7.4v9.2l-8 4.6-8-4.6V7.4z" />
      <path d="M4 7.4 12 12l8-4.6M12 12v9.2" />
    </Icon>
  );
}

export function CloseIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M6 6l12 12M18 6 6 18" />
    </Icon>
  );
}

export function GlobeIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <circle cx="12" cy="12" r="9" />
      <path d="M3 12h18M12 3c2.5 2.6 3.8 5.6 3.8 9s-1.3 6.4-3.8 9c-2.5-2.6-3.8-5.6-3.8-9S9.5 5.6 12 3z" />
    </Icon>
  );
}

export function ChevronDownIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="m6 9 6 6 6-6" />
    </Icon>
  );
}

export function ChevronRightIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="m9 6 6 6-6 6" />
    </Icon>
  );
}

export function RetryIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M20 11a8 8 0 1 0-2.3 5.7" />
      <path d="M20 4v7h-7" />
    </Icon>
  );
}

// The QR pictogram of the sign-in card's corner tab.
export function QrCodeIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <rect x="3.5" y="3.5" width="6.5" height="6.5" rx="1" />
      <rect x="14" y="3.5" width="6.5" height="6.5" rx="1" />
      <rect x="3.5" y="14" width="6.5" height="6.5" rx="1" />
      <path d="M14 14h2.5v2.5H14zM18 18h2.5v2.5H18zM14 18.5v2M18.5 14h2" />
    </Icon>
  );
}

// The account pictogram of the sign-in card's corner tab.
export function AccountIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <rect x="3" y="4.5" width="18" height="15" rx="2.5" />
      <circle cx="9" cy="10.5" r="2.3" />
      <path d="M5.5 16.5c.6-1.9 2-2.9 3.5-2.9s2.9 1 3.5 2.9M14.5 9.5h4M14.5 13h3" />
    </Icon>
  );
}

export function UserIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <circle cx="12" cy="8" r="4" />
      <path d="M4.5 20.5c1-3.8 4-5.5 7.5-5.5s6.5 1.7 7.5 5.5" />
    </Icon>
  );
}

export function RefreshCircleIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M19.5 8.5A8 8 0 0 0 4.7 9M4.5 15.5A8 8 0 0 0 19.3 15" />
      <path d="M19.8 4.5v4h-4M4.2 19.5v-4h4" />
    </Icon>
  );
}

export function PowerIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M12 3v8" />
      <path d="M7 5.8a8 8 0 1 0 10 0" />
    </Icon>
  );
}

export function LogoutIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M14 4h4a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2h-4" />
      <path d="M10 16.5 5.5 12 10 7.5M5.5 12H15" />
    </Icon>
  );
}

export function WarningIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M12 3.5 21.5 20h-19z" />
      <path d="M12 10v4.5M12 17.2v.1" />
    </Icon>
  );
}

// The network's coin: a filled disc, drawn in its own colours.
export function CoinIcon({ size = 24, ...props }: IconProps & { size?: number }) {
  return (
    <svg viewBox="0 0 24 24" width={size} height={size} aria-hidden="true" {...props}>
      <defs>
        <linearGradient id="coin-face" x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#FFD66B" />
          <stop offset="1" stopColor="#F59E0B" />
        </linearGradient>
      </defs>
      <circle cx="12" cy="12" r="11" fill="#E08A00" />
      <circle cx="12" cy="11.4" r="10" fill="url(#coin-face)" />
      <circle cx="12" cy="11.4" r="7.2" fill="none" stroke="#FFF3C4" strokeOpacity="0.7" strokeWidth="1.2" />
      <path d="M8.6 7.8h6.8l-5 6.9h5v1.5H8.6l5-6.9h-5z" fill="#8A4B00" />
    </svg>
  );
}

// Follow-us marks: simple filled drawings in the current colour.
export function FacebookMark(props: IconProps) {
  return (
    <svg viewBox="0 0 24 24" width={24} height={24} fill="currentColor" aria-hidden="true" {...props}>
      <path d="M12 2a10 10 0 0 0-1.6 19.9v-7H7.9V12h2.5V9.8c0-2.5 1.5-3.9 3.8-3.9 1.1 0 2.2.2 2.2.2v2.5h-1.3c-1.2 0-1.6.8-1.6 1.6V12h2.8l-.4 2.9h-2.4v7A10 10 0 0 0 12 2z" />
    </svg>
  );
}

export function XMark(props: IconProps) {
  return (
    <svg viewBox="0 0 24 24" width={24} height={24} fill="currentColor" aria-hidden="true" {...props}>
      <path d="M4 3.5h4.6l4 5.6 4.7-5.6h2.2l-5.9 6.9 6.9 9.6h-4.6l-4.4-6.1-5.2 6.1H4.1l6.4-7.4z" />
    </svg>
  );
}

export function YoutubeMark(props: IconProps) {
  return (
    <svg viewBox="0 0 24 24" width={24} height={24} fill="currentColor" aria-hidden="true" {...props}>
      <path d="M21.6 7.2a2.6 2.6 0 0 0-1.8-1.8C18.2 5 12 5 12 5s-6.2 0-7.8.4A2.6 2.6 0 0 0 2.4 7.2 27 27 0 0 0 2 12a27 27 0 0 0 .4 4.8 2.6 2.6 0 0 0 1.8 1.8C5.8 19 12 19 12 19s6.2 0 7.8-.4a2.6 2.6 0 0 0 1.8-1.8A27 27 0 0 0 22 12a27 27 0 0 0-.4-4.8zM10 15V9l5.2 3z" />
    </svg>
  );
}

export function TelegramMark(props: IconProps) {
  return (
    <svg viewBox="0 0 24 24" width={24} height={24} fill="currentColor" aria-hidden="true" {...props}>
      <path d="M12 2a10 10 0 1 0 0 20 10 10 0 0 0 0-20zm4.6 6.8-1.6 7.7c-.1.5-.5.7-1 .4l-2.6-1.9-1.3 1.2c-.1.1-.3.3-.6.3l.2-2.7 4.9-4.4c.2-.2 0-.3-.3-.1l-6 3.8-2.6-.8c-.6-.2-.6-.6.1-.8l10.1-3.9c.5-.2.9.1.7.8z" />
    </svg>
  );
}

export function SearchIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <circle cx="11" cy="11" r="6.5" />
      <path d="m20 20-4.2-4.2" />
    </Icon>
  );
}

export function DownloadIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M12 4v11M7 10.5l5 5 5-5M5 20h14" />
    </Icon>
  );
}

export function ClockIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <circle cx="12" cy="12" r="8.5" />
      <path d="M12 7.5V12l3 2" />
    </Icon>
  );
}

export function BinIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M4 7h16M10 11v6M14 11v6M6 7l1 13h10l1-13M9 7V4h6v3" />
    </Icon>
  );
}

// The network's coin.
export function ZevaIcon(props: IconProps) {
  return (
    <svg viewBox="0 0 24 24" width={24} height={24} aria-hidden="true" {...props}>
      <circle cx="12" cy="12" r="10" fill="#8d38fd" />
      <circle cx="12" cy="12" r="7.6" fill="none" stroke="#ffffff" strokeOpacity={0.35} strokeWidth={1.2} />
      <path d="M8.5 8.5h7l-7 7h7" fill="none" stroke="#ffffff" strokeWidth={1.8} strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

// The large picture of a warning question.
export function PopupWarningIcon(props: IconProps) {
  return (
    <svg viewBox="0 0 80 80" width={80} height={80} aria-hidden="true" {...props}>
      <circle cx="40" cy="40" r="38" fill="#FFAB00" fillOpacity={0.12} />
      <circle cx="40" cy="40" r="28" fill="#FFAB00" fillOpacity={0.22} />
      <path d="M40 22 58 54H22z" fill="#FFAB00" stroke="#FFAB00" strokeWidth={3} strokeLinejoin="round" />
      <path d="M40 34v10M40 49v.2" stroke="#ffffff" strokeWidth={3.6} strokeLinecap="round" />
    </svg>
  );
}

export function WalletIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M19 7V5.5A1.5 1.5 0 0 0 17.5 4h-12A2.5 2.5 0 0 0 3 6.5v11A2.5 2.5 0 0 0 5.5 20h13a1.5 1.5 0 0 0 1.5-1.5V15" />
      <path d="M3 6.5A2.5 2.5 0 0 0 5.5 9h13A1.5 1.5 0 0 1 20 10.5V15h-4a2 2 0 0 1 0-4h4" />
    </Icon>
  );
}

// The reward coin: a violet disc with a cyan rim and the Z mark.
export function ZevaCoinIcon(props: IconProps) {
  return (
    <svg viewBox="0 0 24 24" width={24} height={24} aria-hidden="true" {...props}>
      <circle cx="12" cy="12" r="11" fill="#01cfe7" />
      <circle cx="12" cy="12" r="9.4" fill="#8d38fd" />
      <path d="M5.2 9.5a7.4 7.4 0 0 1 9-5.9" fill="none" stroke="#b88aff" strokeWidth="1.4" strokeLinecap="round" />
      <path
        d="M8.2 8.2h7.6l-7.6 7.6h7.6"
        fill="none"
        stroke="#fff"
        strokeWidth="2"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

export function CloudComputingIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M7 18h10.5a4 4 0 0 0 .6-7.95A6 6 0 0 0 6.4 9.6 4.2 4.2 0 0 0 7 18z" />
      <path d="M10 14.5h4M12 12.5v4" />
    </Icon>
  );
}

export function DockerIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M2.5 12h16.2c.9-1.2 2.3-1.6 3.3-1.3-.4 1.3-1.3 2-2.3 2.2C18.2 17.6 14.6 20 9.8 20 5.3 20 3 17 2.5 12z" />
      <path d="M5 12V9.5h2.5V12M7.5 12V9.5H10V12M10 12V9.5h2.5V12M12.5 12V9.5H15V12M7.5 9.5V7H10v2.5M10 9.5V7h2.5v2.5M10 7V4.5h2.5V7" />
    </Icon>
  );
}

export function DocumentIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
      <path d="M14 3v5h5M9 13h6M9 17h6M9 9h2" />
    </Icon>
  );
}

export function WifiIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M2.5 9a14 14 0 0 1 19 0M5.5 12.5a9.5 9.5 0 0 1 13 0M8.6 15.8a5 5 0 0 1 6.8 0" />
      <circle cx="12" cy="19" r="0.8" fill="currentColor" />
    </Icon>
  );
}

export function RamIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <rect x="2.5" y="7" width="19" height="9" rx="1.5" />
      <path d="M6.5 10v2.5M10 10v2.5M14 10v2.5M17.5 10v2.5M5 16v2.5M9 16v2.5M15 16v2.5M19 16v2.5" />
    </Icon>
  );
}

export function CpuIcon(props: IconProps) {
  return TrainIcon(props);
}

export function GpuIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <rect x="2.5" y="6" width="19" height="11" rx="1.5" />
      <circle cx="9" cy="11.5" r="3" />
      <path d="M15 9.5h3M15 12h3M15 14.5h3M5 17v2.5M11 17v2.5" />
    </Icon>
  );
}

export function HourglassIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M6.5 3h11M6.5 21h11M7.5 3c0 4.5 4.5 6 4.5 9s-4.5 4.5-4.5 9M16.5 3c0 4.5-4.5 6-4.5 9s4.5 4.5 4.5 9" />
      <path d="M9.5 18.5h5" />
    </Icon>
  );
}

export function CheckIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M4.5 12.5 9.5 17.5 19.5 7" />
    </Icon>
  );
}

export function CheckCircleIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <circle cx="12" cy="12" r="9" />
      <path d="M7.8 12.3 10.7 15.2 16.3 9.5" />
    </Icon>
  );
}

export function DirectionDownIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="M6 9.5 12 15.5 18 9.5" />
    </Icon>
  );
}
