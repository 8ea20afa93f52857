import { Navigate } from "react-router";

export function MainIndexPage() {
  return <Navigate to="/main/train-ai" replace />;
}
