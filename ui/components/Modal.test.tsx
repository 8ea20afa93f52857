import { cleanup, fireEvent, render } from "@testing-library/react";
import { useLayoutEffect } from "react";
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

describe("A dialog kept when closed", () => {
  const dialog = (open: boolean) => (
    <Modal open={open} onDismiss={() => {}} keptWhenClosed label="history">
      <p data-testid="body">body</p>
    </Modal>
  );

  it("is not in the document before it first opens, then keeps its body out of sight while closed", async () => {
    const view = render(dialog(false));
    expect(view.queryByTestId("body")).toBeNull();
    view.rerender(dialog(true));
    const body = view.getByTestId("body");
    view.rerender(dialog(false));
    // Out of sight once its closing transition has run.
    await vi.waitFor(() => expect(body.closest(".invisible")).not.toBeNull(), { timeout: 2000 });
    expect(body.isConnected).toBe(true);
    view.rerender(dialog(true));
    expect(view.getByTestId("body")).toBe(body);
    expect(body.closest(".invisible")).toBeNull();
  });
});

describe("A dialog built before it opens", () => {
  const dialog = (open: boolean, prebuilt: boolean) => (
    <Modal open={open} onDismiss={() => {}} keptWhenClosed prebuilt={prebuilt} label="history">
      <p data-testid="body">body</p>
    </Modal>
  );

  it("is built out of sight once prebuilt, stays when that ends, and opens that same body", () => {
    const view = render(dialog(false, false));
    expect(view.queryByTestId("body")).toBeNull();
    view.rerender(dialog(false, true));
    const body = view.getByTestId("body");
    expect(body.closest(".invisible")).not.toBeNull();
    view.rerender(dialog(false, false));
    expect(view.getByTestId("body")).toBe(body);
    view.rerender(dialog(true, false));
    expect(view.getByTestId("body")).toBe(body);
    expect(body.closest(".invisible")).toBeNull();
  });
});

describe("Opening a dialog", () => {
  it("puts its body in the document in the same commit, not a render later", () => {
    const seen: boolean[] = [];
    function Opener({ open }: { open: boolean }) {
      useLayoutEffect(() => {
        if (open) seen.push(document.querySelector("[data-testid=body]") !== null);
      }, [open]);
      return (
        <Modal open={open} onDismiss={() => {}} label="history">
          <p data-testid="body">body</p>
        </Modal>
      );
    }
    const view = render(<Opener open={false} />);
    view.rerender(<Opener open />);
    expect(seen).toEqual([true]);
  });
});
