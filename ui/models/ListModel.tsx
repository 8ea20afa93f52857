import { useEffect, useState } from "react";

import { ListModelItem } from "./ListModelItem";
import type { ModelRecord } from "./modelRecord";
import { SelectedModel } from "./SelectedModel";

// The cards in three columns and the details of the chosen one. Stays
// mounted when its list empties, so that the details close by sliding out.
export function ListModel({ data, isInstalled }: { data: ModelRecord[]; isInstalled: boolean }) {
  const [chosen, setChosen] = useState<ModelRecord | null>(null);
  const [isOpen, setIsOpen] = useState(false);
  const select = (model: ModelRecord) => {
    setChosen(model);
    setIsOpen(true);
  };
  const empty = data.length === 0;
  useEffect(() => {
    if (empty) setIsOpen(false);
  }, [empty]);
  return (
    <>
      {!empty && (
        <div className="grid grid-cols-3 gap-x-4 gap-y-5">
          {data.map((model) => (
            <ListModelItem key={model.id} model={model} isFilterInstalled={isInstalled} onSelect={select} />
          ))}
        </div>
      )}
      {chosen && <SelectedModel model={chosen} isOpen={isOpen} setIsOpen={setIsOpen} />}
    </>
  );
}
