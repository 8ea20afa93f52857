// The network requests of the start-up sequence, a script of their own: it
// loads while the first screen shows and the native steps run, so the first
// screen's script carries neither the request client nor the reply schemas.
export { appConfigQueryOptions } from "../../api/appConfig";
export { memberInfoQueryOptions } from "../../api/memberInfo";
export { registerDevice } from "../../api/registerDevice";
