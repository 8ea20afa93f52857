// One readable text for any failure the page meets.
import { AxiosError } from "axios";
import { ZodError } from "zod";

import { i18n } from "../i18n/i18n";
import { TransportRefused } from "./transport";

const statusKeys: Record<number, string> = {
  400: "error.http.bad_request",
  401: "error.http.unauthorized",
  403: "error.http.forbidden",
  404: "error.http.not_found",
  405: "error.http.method_not_allowed",
  406: "error.http.not_acceptable",
  410: "error.http.gone",
  411: "error.http.length_required",
  412: "error.http.precondition_failed",
  413: "error.http.payload_too_large",
  500: "error.http.internal_server_error",
  502: "error.http.bad_gateway",
  503: "error.http.service_unavailable",
};

// A failure that carries a code, such as one step of a job.
interface CodedFailure {
  isJobConsumerError: true;
  message: string;
  code: string;
}

function isCodedFailure(error: unknown): error is CodedFailure {
  return typeof error === "object" && error !== null && (error as CodedFailure).isJobConsumerError === true;
}

function nonEmptyText(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

function httpFailureText(error: AxiosError, prefix: boolean): string | null {
  if (error.message.includes("Network Error")) {
    return i18n.t(error.request ? "error.http.service_unavailable" : "error.no_internet_connection");
  }
  // A time-out is no answer at all: say so rather than "Unknown error".
  if (error.code === AxiosError.ECONNABORTED || error.code === AxiosError.ETIMEDOUT) {
    return i18n.t("error.http.request_timeout");
  }
  const body = error.response?.data as { detail?: unknown; message?: unknown } | undefined;
  const detail = nonEmptyText(body?.detail);
  if (detail !== null) return prefix ? `Remote detail: ${detail}` : detail;
  const message = nonEmptyText(body?.message);
  if (message !== null) return prefix ? `Remote message: ${message}` : message;
  const key = error.response ? statusKeys[error.response.status] : undefined;
  return key ? i18n.t(key) : null;
}

export function getErrorMessage(error: unknown, prefix = true): string {
  if (typeof error === "string") {
    return error.includes("Failed to send request") || error.includes("api/account/login")
      ? i18n.t("error.http.service_unavailable")
      : error;
  }
  if (error instanceof AxiosError) {
    const text = httpFailureText(error, prefix);
    if (text !== null) return text;
  }
  if (error instanceof TransportRefused) return error.message;
  if (isCodedFailure(error)) return `${error.message} (Code: ${error.code})`;
  if (error instanceof ZodError) {
    return error.issues.map((issue) => `\n${issue.message} ${issue.path.join(".")}`).join("");
  }
  return "Unknown error";
}
