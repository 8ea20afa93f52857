"""Screens of the sign-in page, the profile popup and the self-update:
account mode, QR mode, an expired code, the error layer, the login-link
question, the profile popup, the update dialog, the pending-install banner
and the notice of a failed install."""

import harness
from harness import wait_for
from signin_page import Page, second_launch

# The code's lifetime as the page counts it, and a little more.
QR_EXPIRY_WAIT = 41


def capture(session, shoot):
    client, net = session.client, session.localnet
    page = Page(client)
    page.ensure_signed_out()
    page.show_mode("account")
    shoot("signin-account")

    page.wait_qr_code()
    shoot("signin-qr")
    wait_for(lambda: page.exists("[data-layer=expired]"), QR_EXPIRY_WAIT, "the code to expire")
    shoot("signin-qr-expired")

    net.set_fault("/v2/api/init/get-qr", status=503, message="The login service is resting", times=8)
    page.click("[data-layer=expired] button[aria-label=retry]")
    wait_for(lambda: page.exists("[data-layer=error]") and not page.exists("[data-layer=busy]"), 30,
             "the error layer")
    shoot("signin-qr-error")
    net.clear_faults()

    second = net.members[1]
    token = net.issue_token(member=second["accountId"])["accessToken"]
    second_launch(harness.CLIENT, client._env, f"zeva-ai-desktop://login/callback?token={token}")
    page.wait_for("[data-testid=login-link-question]")
    shoot("signin-link-question")
    page.click("[data-testid=login-link-question] [data-answer=cancel]")
    page.wait_gone("[data-testid=login-link-question]")

    demo = net.members[0]
    net.set_balance(demo["accountId"], 1234.5)
    page.sign_in_with("email", demo["email"], demo["password"])
    page.wait_job_page()
    page.open_profile()
    shoot("profile-popup")

    net.publish_update("0.2.3", notes="\nFaster sign-in with QR codes.\nClearer update progress.\nFixes.\n")
    page.click("[data-testid=profile-check-update]")
    wait_for(lambda: page.text("[data-testid=update-title]") == "New version available 0.2.3", 20,
             "the update dialog")
    shoot("update-dialog")
    page.click("[data-testid=update-later]")
    page.wait_gone("[data-testid=update-title]")
    # No newer version from here on: a periodic check that found one would
    # ask about it over the screens below.
    net.publish_update("0.2.2")

    # A pending install held by a waiting job, then the queue empties and
    # the install of a package that was never downloaded fails.
    page.stores()
    page.js("window.__e2eStores.jobs.setState({ pendingJobs: [{ id: 'screens-job' }] });"
            "window.__e2eStores.app.getState().setHasPendingUpdateInstall({ version: '0.2.3', rid: -1 })")
    page.wait_for("[data-testid=pending-update-banner]")
    shoot("update-banner")
    page.clear_jobs()
    wait_for(lambda: any("could not be installed" in n for n in page.notices()), 20, "the failure notice")
    shoot("update-install-failed", settle=0.3)
