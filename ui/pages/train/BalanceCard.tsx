import { formatBalance } from "../../components/formatters";
import { WalletIcon, ZevaCoinIcon } from "../../components/icons";
import { useAppStore } from "../../state/appStore";

// The member's balance, following every reward at once.
export function BalanceCard() {
  const balance = useAppStore((state) => state.memberBalance);
  return (
    <div className="rounded-xl bg-gradient-to-br from-primary via-white to-[#01cfe7] p-px shadow-sm">
      <div className="flex items-center gap-2 rounded-[11px] bg-white p-4">
        <WalletIcon width={20} height={20} className="text-primary" />
        <span data-testid="member-balance" className="text-lg leading-6 font-bold text-ink tabular-nums">
          {formatBalance(balance)}
        </span>
        <ZevaCoinIcon width={18} height={18} />
      </div>
    </div>
  );
}
