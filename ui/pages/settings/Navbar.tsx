// The title bar of a page of the main area.
export function Navbar({ title }: { title: string }) {
  return (
    <header className="flex h-14 shrink-0 items-center border-b border-white/10 px-6">
      <h1 className="text-base font-semibold text-white">{title}</h1>
    </header>
  );
}
