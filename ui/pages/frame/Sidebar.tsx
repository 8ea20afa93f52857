import { useLocation, useNavigate } from "react-router";

import { envConfig } from "../../api/config";
import { appPopups } from "../../components/appPopups";
import { useAppStore } from "../../state/appStore";
import { Avatar } from "./Avatar";
import { lowerMenu, upperMenu } from "./menuEntries";
import { MenuItem } from "./MenuItem";

// The menu column of the main area.
export function Sidebar() {
  const { pathname } = useLocation();
  const navigate = useNavigate();
  const member = useAppStore((state) => state.memberInfo);
  const production = envConfig().ENV === "PRODUCTION";
  const go = (path: string) => void navigate(path);

  return (
    <nav className="flex h-full w-16 flex-col items-center border-r border-black/5 bg-white py-3">
      <div className="relative mb-4 h-[52px] w-[52px]">
        <img src="/assets/logo-Bh5g7Y7M.png" alt="Zeva AI" className="h-[52px] w-[52px]" />
        {!production && (
          <span
            data-testid="environment-badge"
            title={envConfig().ENV}
            className="absolute right-0 bottom-0 h-[10px] w-[22px] rounded-sm bg-[#FFB020] text-center text-[7px] leading-[10px] font-medium text-black"
          >
            DEV
          </span>
        )}
      </div>
      <div className="flex w-full flex-col gap-1">
        {upperMenu.map((item) => (
          <MenuItem key={item.id} item={item} isActive={pathname === item.path} onSelect={go} />
        ))}
      </div>
      <div className="mt-auto flex w-full flex-col items-center gap-1">
        {lowerMenu.map((item) => (
          <MenuItem key={item.id} item={item} isActive={pathname === item.path} onSelect={go} />
        ))}
        {/* A member without details gets the default picture: the profile is
            where sign-out is, so every member must reach it. */}
        {member && (
          <button type="button" aria-label="profile" onClick={appPopups.openProfilePopup} className="mt-2 rounded-full">
            <Avatar
              src={member.memberInfo?.avatar ?? ""}
              alt={member.memberInfo?.fullName ?? ""}
              className="h-10 w-10 rounded-full object-cover"
            />
          </button>
        )}
      </div>
    </nav>
  );
}
