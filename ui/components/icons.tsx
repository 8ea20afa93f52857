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

export function SearchIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <circle cx="11" cy="11" r="6.5" />
      <path d="m20 20-4.2-4.2" />
    </Icon>
  );
}

export function ChevronRightIcon(props: IconProps) {
  return (
    <Icon {...props}>
      <path d="m9 5 7 7-7 7" />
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

export function ZevaCoinIcon(props: IconProps) {
  return (
    <svg viewBox="0 0 24 24" width={24} height={24} aria-hidden="true" {...props}>
      <circle cx="12" cy="12" r="11" fill="#01cfe7" />
      <circle cx="12" cy="12" r="9.4" fill="#8d38fd" />
      <path d="M5.2 9.5a7.4 7.4 0 0 1 9-5.9" fill="none" stroke="#b88aff" strokeWidth="1.4" strokeLinecap="round" />
      <path d="M8.2 8.2h7.6l-7.6 7.6h7.6" fill="none" stroke="#fff" strokeWidth="2" strokeLinecap="round" strokeLinejoin="round" />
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
