import { cleanup, fireEvent, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { Modal } from "./Modal";

afterEach(cleanup);

const escape = () => fireEvent.keyDown(window, { key: "Escape" });

function Two({ upper, lower, onLower, onUpper }: { upper: boolean; lower: boolean; onLower: () => void; onUpper: () => void }) {
  return (
    <>
      <Modal open={lower} onDismiss={() => onLower()} label="profile">
        profile
      </Modal>
      <Modal open={upper} onDismiss={onUpper} layer="z-50" label="question">
        question
      </Modal>
    </>
  );
}

describe("Escape over stacked dialogs", () => {
  it("closes only the topmost, then the one beneath", () => {
    const onLower = vi.fn();
    const onUpper = vi.fn();
    const view = render(<Two lower upper={false} onLower={onLower} onUpper={onUpper} />);
    view.rerender(<Two lower upper onLower={onLower} onUpper={onUpper} />);
    // A later render hands the lower dialog a new dismiss function: it stays beneath.
    view.rerender(<Two lower upper onLower={onLower} onUpper={onUpper} />);
    escape();
    expect([onUpper.mock.calls.length, onLower.mock.calls.length]).toEqual([1, 0]);
    view.rerender(<Two lower upper={false} onLower={onLower} onUpper={onUpper} />);
    escape();
    expect([onUpper.mock.calls.length, onLower.mock.calls.length]).toEqual([1, 1]);
  });

  it("does nothing with no dialog open", () => {
    const onLower = vi.fn();
    render(<Two lower={false} upper={false} onLower={onLower} onUpper={onLower} />);
    escape();
    expect(onLower).not.toHaveBeenCalled();
  });
});
