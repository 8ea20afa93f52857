// Signing out: confirmed by the user, told to the account service, then
// forgotten locally whatever the service answered.
export interface SignOutSteps {
  confirm: () => Promise<string | undefined>;
  logout: () => Promise<unknown>;
  deleteStoredToken: () => Promise<unknown>;
  clearJobs: () => void;
  clearStore: () => void;
}

// Answers whether the member was signed out.
export async function signOut(steps: SignOutSteps): Promise<boolean> {
  if ((await steps.confirm()) !== "confirm") return false;
  try {
    await steps.logout();
  } catch (error) {
    console.log("logout", error);
  }
  try {
    await steps.deleteStoredToken();
  } catch (error) {
    console.error("error", error);
  }
  // Jobs that wait belong to the member who took them.
  steps.clearJobs();
  steps.clearStore();
  return true;
}
